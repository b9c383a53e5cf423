// The installer on the simulated PC: where it finds the programs, how it
// replaces the pair in C:\QUORVEL, what it says of ZOVEZ's outcome, and
// INSTALL AUTO and INSTALL RETIRER on AUTOEXEC.BAT. ZOVEZ itself is a
// stand-in (the sim's exec_program) that writes a year and ends with a
// given code. Each case that the old INSTALL.BAT got wrong is one here.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "install/install.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace {

const std::string NEW_Q = "new quorvel", NEW_Z = "new zovez";
const std::string OLD_Q = "old quorvel", OLD_Z = "old zovez";
const char* const AUTOEXEC = "C:\\AUTOEXEC.BAT";
const char* const BACKUP = "C:\\AUTOEXEC.QUO";
const char* const YEAR_FILE = "C:\\QUORVEL\\ZOVEZ.TXT";

// What the stand-in for ZOVEZ writes ("": nothing) and how it ends.
struct Zovez {
    std::string year = "2024";
    uint16_t ended = 0;
    // Where it ran, and whether the handlers were given back meanwhile.
    std::string drive_and_folder;
    bool handlers_given_back = false;
};
Zovez zovez;

std::string file(const std::string& name) {
    const sim::File* f = sim::pc().disk.file(name);
    return f ? f->bytes : "<none>";
}

// The files of a folder of C: ("\\QUORVEL"), by name.
std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& [path, f] : sim::pc().disk.drives['C'].files)
        if (path.rfind(folder + "\\", 0) == 0) names.push_back(path.substr(folder.size() + 1));
    return names;
}

std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::istringstream in(sim::pc().stdout_bytes);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

bool says(const std::string& text) {
    return sim::pc().stdout_bytes.find(text) != std::string::npos;
}

// Started from A:\ on DOS 5, the new pair beside INSTALL.EXE.
void set_up() {
    sim::reset();
    sim::PC& p = sim::pc();
    p.stdout_redirected = true;
    p.program_file = "A:\\INSTALL.EXE";
    p.disk.add_file("A:\\QUORVEL.EXE", NEW_Q);
    p.disk.add_file("A:\\ZOVEZ.EXE", NEW_Z);
    p.disk.current_drive = 'A';
    p.disk.add_directory("C:\\DOS");
    p.disk.drives['C'].current_directory = "DOS";
    zovez = Zovez{};
    p.on_exec = [](const sim::PC::Exec&) {
        sim::PC& pc = sim::pc();
        zovez.drive_and_folder = std::string(1, pc.disk.current_drive) + ":\\" +
                                 pc.disk.drives[pc.disk.current_drive].current_directory;
        zovez.handlers_given_back = !pc.handlers_taken && pc.break_check == 1;
        if (!zovez.year.empty()) pc.disk.add_file("ZOVEZ.TXT", zovez.year);
        pc.child_exit = zovez.ended;
        return uint16_t{0};
    };
}

void old_pair() {
    sim::pc().disk.add_file("C:\\QUORVEL\\QUORVEL.EXE", OLD_Q);
    sim::pc().disk.add_file("C:\\QUORVEL\\ZOVEZ.EXE", OLD_Z);
}

uint8_t run(const std::string& tail) {
    sim::pc().command_tail = tail;
    uint8_t code = sim::run_plain(install::program);
    for (const std::string& l : lines()) EXPECT_LE(l.size(), 79u) << l;
    EXPECT_FALSE(sim::pc().handlers_taken);
    EXPECT_EQ(sim::pc().break_check, 1);
    EXPECT_EQ(sim::pc().disk.open_handles(), 0);
    return code;
}

class Install : public ::testing::Test {
protected:
    void SetUp() override { set_up(); }
};

// The pair goes to C:\QUORVEL whole or not at all; run inside C:\QUORVEL
// nothing is copied (the batch file deleted the programs there); a
// read-only one is found before anything changes (the batch file deleted
// the other one first).
TEST_F(Install, CopiesThePairOrLeavesTheOldOne) {
    struct Case {
        const char* name;
        void (*setup)(sim::PC&);
        uint8_t code;
        std::string quorvel, zovez;  // C:\QUORVEL afterwards
        const char* said;
    };
    const Case cases[] = {
        {"no folder yet", [](sim::PC&) {}, 0, NEW_Q, NEW_Z,
         "QUORVEL.EXE et ZOVEZ.EXE sont copi\x82s dans C:\\QUORVEL."},
        {"old pair replaced", [](sim::PC&) { old_pair(); }, 0, NEW_Q, NEW_Z, "copi\x82s"},
        {"started in C:\\QUORVEL",
         [](sim::PC& p) {
             old_pair();
             p.program_file = "C:\\QUORVEL\\INSTALL.EXE";
             p.disk.current_drive = 'C';
             p.disk.drives['C'].current_directory = "QUORVEL";
         },
         0, OLD_Q, OLD_Z, "d\x82j\x85 dans C:\\QUORVEL : rien n'est copi\x82"},
        {"read-only ZOVEZ.EXE",
         [](sim::PC& p) {
             old_pair();
             p.disk.drives['C'].files["\\QUORVEL\\ZOVEZ.EXE"].read_only = true;
         },
         2, OLD_Q, OLD_Z, "C:\\QUORVEL\\ZOVEZ.EXE en lecture seule : rien n'est chang\x82"},
        {"ZOVEZ.EXE missing beside INSTALL",
         [](sim::PC& p) {
             old_pair();
             p.disk.drives['A'].files.erase("\\ZOVEZ.EXE");
         },
         2, OLD_Q, OLD_Z, "ZOVEZ.EXE manque pr\x8As d'INSTALL.EXE : rien n'a \x82t\x82 chang\x82"},
        {"disk full while copying",
         [](sim::PC& p) {
             old_pair();
             p.disk.drives['C'].free_bytes = 12;
         },
         2, OLD_Q, OLD_Z,
         "La copie de ZOVEZ.EXE a \x82"
         "chou\x82 : C:\\QUORVEL est inchang\x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_up();
        c.setup(sim::pc());
        EXPECT_EQ(run(""), c.code) << sim::pc().stdout_bytes;
        EXPECT_EQ(file("C:\\QUORVEL\\QUORVEL.EXE"), c.quorvel);
        EXPECT_EQ(file("C:\\QUORVEL\\ZOVEZ.EXE"), c.zovez);
        EXPECT_TRUE(says(c.said)) << sim::pc().stdout_bytes;
        EXPECT_EQ(sim::pc().execs.size(), c.code == 0 ? 1u : 0u);
        std::vector<std::string> left = files_in("\\QUORVEL");
        std::vector<std::string> expected = {"QUORVEL.EXE", "ZOVEZ.EXE"};
        if (c.code == 0) expected.push_back("ZOVEZ.TXT");
        EXPECT_EQ(left, expected) << "no temporary file is left";
        if (c.code == 0) {
            EXPECT_EQ(lines().back(),
                      "Pour corriger l'ann\x82"
                      "e \x85 chaque d\x82"
                      "marrage, tapez : " +
                          std::string(c.name[0] == 's' ? "C:\\QUORVEL\\INSTALL" : "A:\\INSTALL") +
                          " AUTO");
        }
    }
}

// ZOVEZ runs directly in C:\QUORVEL with the handlers given back; what it
// did is said in plain words, the old year file is kept when no year that
// QUORVEL takes was written, and the drive and folders are given back.
// INSTALL AUTO adds the start line only after such a year.
TEST_F(Install, SaysWhatZovezDid) {
    struct Case {
        const char* name;
        std::string year;
        uint16_t ended;
        uint8_t code;
        std::string year_file;
        const char* said;
    };
    const Case cases[] = {
        {"year set", "2024", 0, 0, "2024",
         "L'ann\x82"
         "e 2024 est enregistr\x82"
         "e et QUORVEL a corrig\x82 la date."},
        {"QUORVEL not started (exit 255)", "2024", 255, 0, "2024",
         "L'ann\x82"
         "e 2024 est enregistr\x82"
         "e ; QUORVEL n'a pu \x88tre lanc\x82 (COMSPEC ou m\x82moire)."},
        {"Ctrl-C", "", 0, 2, "1999",
         "ZOVEZ arr\x88t\x82 par Ctrl-C, sans ann\x82"
         "e, ZOVEZ.TXT gard\x82 ; relancez INSTALL AUTO."},
        {"no year written (exit 255)", "", 255, 2, "1999",
         "ZOVEZ n'a pu \x82"
         "crire l'ann\x82"
         "e, ZOVEZ.TXT gard\x82"},
        {"a year QUORVEL refuses", "2150", 0, 2, "1999",
         "QUORVEL refuse 2150 (hors 1980-2099), ZOVEZ.TXT gard\x82"},
        {"1979", "1979", 0, 2, "1999", "QUORVEL refuse 1979"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_up();
        sim::pc().disk.add_file(YEAR_FILE, "1999");
        zovez.year = c.year;
        zovez.ended = c.ended;
        EXPECT_EQ(run(" AUTO"), c.code) << sim::pc().stdout_bytes;
        ASSERT_EQ(sim::pc().execs.size(), 1u);
        EXPECT_EQ(sim::pc().execs[0].path, "C:\\QUORVEL\\ZOVEZ.EXE");
        EXPECT_EQ(sim::pc().execs[0].tail, std::string("\0\r", 2));
        EXPECT_EQ(zovez.drive_and_folder, "C:\\QUORVEL");
        EXPECT_TRUE(zovez.handlers_given_back);
        EXPECT_EQ(sim::pc().disk.current_drive, 'A');
        EXPECT_EQ(sim::pc().disk.drives['C'].current_directory, "DOS");
        EXPECT_EQ(file(YEAR_FILE), c.year_file);
        EXPECT_TRUE(says(c.said)) << sim::pc().stdout_bytes;
        EXPECT_EQ(file(AUTOEXEC), c.code == 0 ? "C:\\QUORVEL\\QUORVEL\r\n" : "<none>");
        EXPECT_EQ(files_in("\\QUORVEL").size(), 3u) << "no temporary file is left";
    }
}

// INSTALL AUTO on a few AUTOEXEC.BAT shapes: the line goes first, or
// behind a first ECHO OFF, so no later line skips it (the batch file
// appended it); a last line without CR LF is not glued to it; a line that
// runs QUORVEL already means nothing is added (the batch file added it
// twice); the old file is the backup, which is kept once made (the batch
// file named a backup it never made).
TEST_F(Install, AutoAddsTheStartLineOnce) {
    struct Case {
        const char* name;
        const char* old;  // nullptr: no AUTOEXEC.BAT
        const char* backup;
        std::string expected;
        std::string backup_after;
        const char* said;
    };
    const Case cases[] = {
        {"none", nullptr, nullptr, "C:\\QUORVEL\\QUORVEL\r\n", "<none>",
         "rien n'\x82tait \x85 sauvegarder"},
        {"ECHO OFF first", "@echo off\r\nPATH C:\\DOS\r\n", nullptr,
         "@echo off\r\nC:\\QUORVEL\\QUORVEL\r\nPATH C:\\DOS\r\n", "@echo off\r\nPATH C:\\DOS\r\n",
         "L'ancien AUTOEXEC.BAT est gard\x82 dans C:\\AUTOEXEC.QUO."},
        {"a menu last, no final CR LF", "PATH C:\\DOS\r\nWIN", nullptr,
         "C:\\QUORVEL\\QUORVEL\r\nPATH C:\\DOS\r\nWIN\r\n", "PATH C:\\DOS\r\nWIN",
         "ajout\x82"
         "e"},
        {"already there", "@ECHO OFF\r\nc:\\quorvel\\quorvel.exe\r\n", nullptr,
         "@ECHO OFF\r\nc:\\quorvel\\quorvel.exe\r\n", "<none>",
         "C:\\AUTOEXEC.BAT lance d\x82j\x85 QUORVEL : rien n'y est ajout\x82."},
        {"a backup already made", "PATH C:\\DOS\r\n", "FIRST\r\n",
         "C:\\QUORVEL\\QUORVEL\r\nPATH C:\\DOS\r\n", "FIRST\r\n", "reste telle quelle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_up();
        if (c.old) sim::pc().disk.add_file(AUTOEXEC, c.old);
        if (c.backup) sim::pc().disk.add_file(BACKUP, c.backup);
        EXPECT_EQ(run(" auto"), 0) << sim::pc().stdout_bytes;
        EXPECT_EQ(file(AUTOEXEC), c.expected);
        EXPECT_EQ(file(BACKUP), c.backup_after);
        EXPECT_TRUE(says(c.said)) << sim::pc().stdout_bytes;
        std::vector<std::string> root = files_in("");
        for (const std::string& name : root)
            EXPECT_TRUE(name.find('\\') != std::string::npos || name == "AUTOEXEC.BAT" ||
                        name == "AUTOEXEC.QUO")
                << "left in C:\\: " << name;
    }
}

// INSTALL RETIRER takes out every line that runs QUORVEL, keeps every
// other byte, deletes the programs and the year file, and the folder when
// nothing else is in it (also when it is the current folder of C:).
TEST_F(Install, RetirerTakesItAllOut) {
    struct Case {
        const char* name;
        bool other_file;
        const char* said;
    };
    const Case cases[] = {
        {"another file stays", true, "  NOTES.TXT"},
        {"the folder goes", false, "Le dossier C:\\QUORVEL est supprim\x82."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_up();
        old_pair();
        sim::PC& p = sim::pc();
        p.disk.add_file(YEAR_FILE, "2024");
        if (c.other_file) p.disk.add_file("C:\\QUORVEL\\NOTES.TXT", "x");
        p.disk.drives['C'].current_directory = "QUORVEL";
        p.disk.add_file(AUTOEXEC, "@echo off\r\nQUORVEL\r\nPATH C:\\DOS\nC:\\QUORVEL\\QUORVEL");
        p.disk.add_file(BACKUP, "FIRST\r\n");
        EXPECT_EQ(run(" Retirer"), 0) << p.stdout_bytes;
        EXPECT_EQ(file(AUTOEXEC), "@echo off\r\nPATH C:\\DOS\n");
        EXPECT_EQ(file(BACKUP), "FIRST\r\n");
        EXPECT_TRUE(says("C:\\AUTOEXEC.QUO")) << p.stdout_bytes;
        EXPECT_TRUE(says(c.said)) << p.stdout_bytes;
        EXPECT_EQ(files_in("\\QUORVEL"), c.other_file ? std::vector<std::string>{"NOTES.TXT"}
                                                      : std::vector<std::string>{});
        EXPECT_EQ(p.disk.has_directory("C:\\QUORVEL"), c.other_file);
        EXPECT_TRUE(p.execs.empty());
    }
}

// The word is taken in any case; any other word, or a second one, gives
// the usage with exit code 1 and changes nothing.
TEST_F(Install, TakesItsWordsInAnyCase) {
    struct Case {
        const char* tail;
        uint8_t code;
        size_t starts;
    };
    const Case cases[] = {
        {"", 0, 1},         {"   ", 0, 1},      {" AUTO", 0, 1}, {" aUtO  ", 0, 1},
        {" RETIRER", 0, 0}, {" retirer", 0, 0}, {" FOO", 1, 0},  {" AUTO X", 1, 0},
        {" /?", 1, 0},      {" AUTOX", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        set_up();
        EXPECT_EQ(run(c.tail), c.code) << sim::pc().stdout_bytes;
        EXPECT_EQ(sim::pc().execs.size(), c.starts);
        if (c.code == 1) {
            EXPECT_TRUE(says("Usage : INSTALL [AUTO | RETIRER]"));
            EXPECT_TRUE(says("rien n'a \x82t\x82 chang\x82"));
            EXPECT_FALSE(sim::pc().disk.has_directory("C:\\QUORVEL"));
        }
    }
}

// DOS 2 does not tell the program's own folder: the programs are looked
// for in the current folder, then in A:\ and B:\; a drive without a disk
// (a critical error answered "fail") is a folder without them.
TEST_F(Install, OnDos2LooksHereThenOnTheFloppies) {
    struct Case {
        const char* name;
        void (*setup)(sim::PC&);
        uint8_t code;
        std::string quorvel;
    };
    const Case cases[] = {
        {"the current folder",
         [](sim::PC& p) {
             p.disk.add_file("A:\\SETUP\\QUORVEL.EXE", "setup quorvel");
             p.disk.add_file("A:\\SETUP\\ZOVEZ.EXE", "setup zovez");
             p.disk.drives['A'].current_directory = "SETUP";
         },
         0, "setup quorvel"},
        {"A:\\ from C:", [](sim::PC& p) { p.disk.current_drive = 'C'; }, 0, NEW_Q},
        {"B:\\, A: without a disk",
         [](sim::PC& p) {
             p.disk.current_drive = 'C';
             p.disk.drives['A'].fault = plat::ERR_NOT_READY;
             p.disk.add_file("B:\\QUORVEL.EXE", "b quorvel");
             p.disk.add_file("B:\\ZOVEZ.EXE", "b zovez");
         },
         0, "b quorvel"},
        {"nowhere",
         [](sim::PC& p) {
             p.disk.current_drive = 'C';
             p.disk.drives['A'].fault = plat::ERR_NOT_READY;
         },
         2, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_up();
        sim::PC& p = sim::pc();
        p.version = 0x020A;
        p.program_file = "";
        c.setup(p);
        EXPECT_EQ(run(""), c.code) << p.stdout_bytes;
        EXPECT_EQ(file("C:\\QUORVEL\\QUORVEL.EXE"), c.quorvel);
        if (c.code == 2) {
            EXPECT_TRUE(says("QUORVEL.EXE et ZOVEZ.EXE introuvables (ici, A:\\, B:\\)"));
        }
    }
}

}  // namespace
