// What the date correction program leaves on a terminal, shared by the
// terminal tests of both programs.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pty {

// quorvel's fifteen rows for a run that shows `before`, then `after`, in UTF-8.
inline std::vector<std::string> quorvel_rows(const std::string& before, const std::string& after) {
    return {"", "", "--=={ Quorvel 1.1 }==--", "",
            "Correction de l'année de l'horloge système", "",
            "Les dates indiquées dans ce programme sont sous la forme mm-jj-aaaa", "",
            "Date indiquée par votre ordinateur:  " + before,
            "La date corrigée est:  " + after, "",
            "Si l'année est incorrecte, exécutez le programme ZOVEZ.EXE",
            "Pour corriger le jour et le mois, il suffit de taper DATE à l'invite MS-DOS", "", ""};
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace pty
