// What the date correction program leaves on a terminal, shared by the
// terminal tests of both programs.
#pragma once
#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pty {

// quorvel's fifteen rows for a run that shows `before`, then `after`, in UTF-8.
inline std::vector<std::string> quorvel_rows(const std::string& before, const std::string& after) {
    return {"", "",
            // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one row
            "--=={ Quorvel " QUORVEL_VERSION " }==--", "",
            "Correction de l'année de l'horloge système", "",
            "Les dates indiquées dans ce programme sont sous la forme mm-jj-aaaa", "",
            "Date indiquée par votre ordinateur:  " + before, "La date corrigée est:  " + after, "",
            "Si l'année est incorrecte, exécutez le programme ZOVEZ.EXE",
            "Pour corriger le jour et le mois, il suffit de taper DATE à l'invite MS-DOS", "", ""};
}

// The same lines as code page 437 bytes on a redirected output, for a run
// on 15 March 1994 with the year file holding 1996.
inline const std::string QUORVEL_STREAM_1994_TO_1996 =
    "\r\n\r\n--=={ Quorvel " QUORVEL_VERSION
    " }==--\r\n\r\n"
    "Correction de l'ann\x82"
    "e de l'horloge syst\x8A"
    "me\r\n\r\n"
    "Les dates indiqu\x82"
    "es dans ce programme sont sous la forme mm-jj-aaaa\r\n\r\n"
    "Date indiqu\x82"
    "e par votre ordinateur:  03-15-1994\r\n"
    "La date corrig\x82"
    "e est:  03-15-1996\r\n\r\n"
    "Si l'ann\x82"
    "e est incorrecte, ex\x82"
    "cutez le programme ZOVEZ.EXE\r\n"
    "Pour corriger le jour et le mois, il suffit de taper DATE \x85 l'invite MS-DOS\r\n"
    "\r\n\r\n";

// DOS output as a UTF-8 locale gets it, converted by the C library's own
// code page 437 table: every CR LF pair becomes LF.
inline std::string dos_to_utf8(const std::string& dos) {
    std::string lf;
    for (size_t i = 0; i < dos.size(); ++i)
        if (!(dos[i] == '\r' && i + 1 < dos.size() && dos[i + 1] == '\n')) lf += dos[i];
    iconv_t cd = iconv_open("UTF-8", "CP437");
    // iconv_open's answer for a failure is (iconv_t)-1
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (cd == reinterpret_cast<iconv_t>(-1)) return "(no CP437 converter)";
    std::string out(lf.size() * 3, '\0');
    char* in = lf.data();
    size_t in_left = lf.size();
    char* to = out.data();
    size_t to_left = out.size();
    size_t r = iconv(cd, &in, &in_left, &to, &to_left);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return "(conversion failed)";
    out.resize(out.size() - to_left);
    return out;
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace pty
