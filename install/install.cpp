// The installer: INSTALL, INSTALL AUTO, INSTALL RETIRER.
//
// Every change is made so that a failure at any step leaves the old state
// or the new one: a file is written whole under a temporary name and read
// back before it takes its real name, and the renames that put a new pair
// of programs (or a new AUTOEXEC.BAT) in place are undone in reverse order
// when one of them is refused. Temporary names are fixed, so the next run
// finds and removes what a failure left (tidy_up). Ctrl-C does not stop the
// installer itself: the frame's break handler ignores it and break checking
// is off; only ZOVEZ, while it runs, can be stopped.
//
// The platform's services answer critical errors with "fail" themselves,
// so a look at a drive without a disk is a name that is not there.
#include "install/install.h"

#include "install/autoexec.h"
#include "platform/platform.h"

namespace install {

namespace {

using rt::T;

constexpr uint16_t DISK_FULL = 39;       // a write that moved fewer bytes than asked
constexpr uint16_t NOT_THE_SAME = 0xFF;  // a copy that reads back other bytes
constexpr uint16_t AUTOEXEC_LIMIT = 15000;
constexpr uint16_t CHUNK = 2048;

const char FOLDER[] = "C:\\QUORVEL";
const char IN_FOLDER[] = "C:\\QUORVEL\\";  // what a name in the folder starts with
const char* const PROGRAMS[2] = {"QUORVEL", "ZOVEZ"};
const char AUTOEXEC[] = "C:\\AUTOEXEC.BAT";
const char AUTOEXEC_NEW[] = "C:\\AUTOEXEC.Q$$";  // the new file while it is checked
const char AUTOEXEC_OLD[] = "C:\\AUTOEXEC.Q$O";  // the old one while the new takes its name
const char BACKUP[] = "C:\\AUTOEXEC.QUO";
const char YEAR_FILE[] = "C:\\QUORVEL\\ZOVEZ.TXT";
const char YEAR_ASIDE[] = "C:\\QUORVEL\\ZOVEZTXT.OLD";  // the old year while ZOVEZ runs
const char ZOVEZ_EXE[] = "C:\\QUORVEL\\ZOVEZ.EXE";

uint8_t old_file[AUTOEXEC_LIMIT];
uint8_t new_file[AUTOEXEC_LIMIT + sizeof START_COMMAND + 4];
uint8_t buffer[2 * CHUNK];

// ---- names and lines -----------------------------------------------------

struct Name {
    char s[100];
};

void make(Name& n, const char* a, const char* b = "", const char* c = "") {
    const char* parts[3] = {a, b, c};
    uint16_t k = 0;
    for (const char* part : parts)
        for (; *part && k + 1u < sizeof n.s; ++part) n.s[k++] = *part;
    n.s[k] = 0;
}

// C:\QUORVEL\ + name + extension (one call: a smaller installer)
__attribute__((noinline)) void in_folder(Name& n, const char* name, const char* extension) {
    make(n, IN_FOLDER, name, extension);
}

struct Line {
    uint8_t bytes[200];
    uint16_t length;
};
Line line;

void add(const char* s) {
    for (; *s && line.length < sizeof line.bytes; ++s) line.bytes[line.length++] = *s;
}

void say() {
    add("\r\n");
    rt::plain_write(rt::text_of(line.bytes, line.length));
    line.length = 0;
}

void say(const char* s) {
    add(s);
    say();
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

bool same_name(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (upper(*a) != upper(*b)) return false;
    return *a == *b;
}

// ---- files -----------------------------------------------------------------

bool exists(const char* name) {
    uint8_t attributes = 0;
    return plat::get_attributes(name, &attributes) == plat::ERR_NONE &&
           (attributes & plat::ATTR_DIRECTORY) == 0;
}

bool read_only(const char* name) {
    uint8_t attributes = 0;
    return plat::get_attributes(name, &attributes) == plat::ERR_NONE &&
           (attributes & plat::ATTR_READ_ONLY) != 0;
}

// Deletes a file of ours, read-only or not.
void erase(const char* name) {
    plat::set_attributes(name, 0);
    plat::delete_file(name);
}

uint16_t close_both(uint16_t first, uint16_t second, uint16_t error) {
    uint16_t e = plat::close_file(second);
    uint16_t f = plat::close_file(first);
    if (!error) error = e ? e : f;
    return error;
}

// Whether the file `name` holds exactly the bytes of the file `other`
// (when given) or of `bytes`.
uint16_t check(const char* name, const char* other, const uint8_t* bytes, uint16_t length) {
    uint16_t in = 0, from = 0;
    uint16_t error = plat::open_file(name, 0, &in);
    if (error) return error;
    if (other) {
        error = plat::open_file(other, 0, &from);
        if (error) {
            plat::close_file(in);
            return error;
        }
    }
    uint32_t at = 0;
    for (;;) {
        uint16_t got = 0, expected = 0;
        error = plat::read_file(in, buffer, CHUNK, &got);
        if (error) break;
        if (other) {
            error = plat::read_file(from, buffer + CHUNK, CHUNK, &expected);
            if (error) break;
        } else {
            expected = static_cast<uint16_t>(length - at < CHUNK ? length - at : CHUNK);
            for (uint16_t i = 0; i < expected; ++i) buffer[CHUNK + i] = bytes[at + i];
        }
        if (got != expected) error = NOT_THE_SAME;
        for (uint16_t i = 0; !error && i < got; ++i)
            if (buffer[i] != buffer[CHUNK + i]) error = NOT_THE_SAME;
        if (error || got == 0) break;
        at += got;
    }
    if (other) return close_both(in, from, error);
    uint16_t closed = plat::close_file(in);
    return error ? error : closed;
}

// Writes the new file `to` from the file `from` (when given) or from
// `bytes`, and reads it back. On any failure `to` is deleted.
uint16_t write_checked(const char* to, const char* from, const uint8_t* bytes, uint16_t length) {
    uint16_t in = 0, out = 0, error = 0;
    if (from) {
        error = plat::open_file(from, 0, &in);
        if (error) return error;
    }
    error = plat::create_new_file(to, 0, &out);
    if (error) {
        if (from) plat::close_file(in);
        return error;
    }
    uint32_t at = 0;
    for (;;) {
        uint16_t count = 0;
        const uint8_t* source = buffer;
        if (from) {
            error = plat::read_file(in, buffer, sizeof buffer, &count);
            if (error) break;
        } else {
            count =
                static_cast<uint16_t>(length - at < sizeof buffer ? length - at : sizeof buffer);
            source = bytes + at;
        }
        if (count == 0) break;
        uint16_t written = 0;
        error = plat::write_file(out, source, count, &written);
        if (!error && written != count) error = DISK_FULL;
        if (error) break;
        at += count;
    }
    uint16_t closed = plat::close_file(out);
    if (!error) error = closed;
    if (from) plat::close_file(in);
    if (!error) error = check(to, from, bytes, length);
    if (error) plat::delete_file(to);
    return error;
}

// Renames, undone in reverse order when one is refused. Answers whether
// all were made.
struct Move {
    const char* from;
    const char* to;
};

bool move_all(const Move* moves, int count) {
    int made = 0;
    while (made < count && plat::rename_file(moves[made].from, moves[made].to) == plat::ERR_NONE)
        ++made;
    if (made == count) return true;
    while (made > 0) {
        --made;
        plat::rename_file(moves[made].to, moves[made].from);
    }
    return false;
}

// What a failure of an earlier run may have left: the new files that were
// being checked are removed; an old file that was put aside goes back when
// its real name is free (a program only when `restore_programs`), and is
// removed otherwise.
void tidy_up(bool restore_programs) {
    for (const char* program : PROGRAMS) {
        Name exe, fresh, old;
        in_folder(exe, program, ".EXE");
        in_folder(fresh, program, ".$$$");
        in_folder(old, program, ".OLD");
        plat::delete_file(fresh.s);
        if (!exists(old.s)) continue;
        if (!restore_programs || exists(exe.s) || plat::rename_file(old.s, exe.s))
            plat::delete_file(old.s);
    }
    if (exists(YEAR_ASIDE) && (exists(YEAR_FILE) || plat::rename_file(YEAR_ASIDE, YEAR_FILE)))
        erase(YEAR_ASIDE);
    plat::delete_file(AUTOEXEC_NEW);
    if (exists(AUTOEXEC_OLD) && (exists(AUTOEXEC) || plat::rename_file(AUTOEXEC_OLD, AUTOEXEC)))
        plat::delete_file(AUTOEXEC_OLD);
}

// ---- the command word --------------------------------------------------------

enum class Word : uint8_t { Plain, Auto, Remove, Wrong };

Word command_word(Name& word) {
    const uint8_t* tail = plat::command_tail();
    uint8_t n = tail[0] < 126 ? tail[0] : 126;
    uint8_t i = 1;
    auto blank = [&](uint8_t k) { return tail[k] == ' ' || tail[k] == '\t'; };
    while (i <= n && blank(i)) ++i;
    uint16_t k = 0;
    while (i <= n && !blank(i) && tail[i] != 0x0D && k + 1u < sizeof word.s)
        word.s[k++] = static_cast<char>(tail[i++]);
    word.s[k] = 0;
    while (i <= n && blank(i)) ++i;
    if (i <= n && tail[i] != 0x0D) return Word::Wrong;  // a second word
    if (k == 0) return Word::Plain;
    if (same_name(word.s, "AUTO")) return Word::Auto;
    if (same_name(word.s, "RETIRER")) return Word::Remove;
    return Word::Wrong;
}

void usage() {
    say("Usage : INSTALL [AUTO | RETIRER]");
    say("  INSTALL          copie QUORVEL et ZOVEZ dans C:\\QUORVEL et demande l'ann\x82"
        "e");
    say("  INSTALL AUTO     de m\x88me, puis fait corriger l'ann\x82"
        "e \x85 chaque d\x82"
        "marrage");
    say("  INSTALL RETIRER  retire QUORVEL d'AUTOEXEC.BAT et efface C:\\QUORVEL");
}

// ---- the programs --------------------------------------------------------------

// INSTALL.EXE's own full name; empty on DOS 2, which does not tell it.
const char* own_file() { return plat::dos_version() >= 0x0300 ? plat::program_file() : ""; }

// Whether both programs are in `folder` (ending in '\'); names the first
// missing one in *missing.
bool pair_in(const char* folder, const char** missing) {
    for (const char* program : PROGRAMS) {
        Name n;
        make(n, folder, program, ".EXE");
        if (!exists(n.s)) {
            *missing = program;
            return false;
        }
    }
    return true;
}

// The folder the programs come from, ending in '\': that of INSTALL.EXE
// itself; on DOS 2, which does not tell it, the current folder, then the
// roots of A: and B:.
bool find_programs(Name& folder) {
    const char* missing = PROGRAMS[0];
    const char* own = own_file();
    if (*own) {
        uint16_t cut = 0;
        for (uint16_t i = 0; own[i]; ++i)
            if (own[i] == '\\') cut = static_cast<uint16_t>(i + 1);
        make(folder, own);
        folder.s[cut] = 0;
        if (pair_in(folder.s, &missing)) return true;
        add(missing);
        add(".EXE manque pr\x8As d'INSTALL.EXE : rien n'a \x82t\x82 chang\x82 ; remettez-le.");
        say();
        return false;
    }
    char here[64] = {};
    char drive[4] = {static_cast<char>('A' + plat::current_drive()), ':', '\\', 0};
    plat::current_directory(0, here);
    make(folder, drive, here, here[0] ? "\\" : "");
    if (pair_in(folder.s, &missing)) return true;
    static const char* const floppies[2] = {"A:\\", "B:\\"};
    for (const char* floppy : floppies) {
        make(folder, floppy);
        if (pair_in(folder.s, &missing)) return true;
    }
    say("QUORVEL.EXE et ZOVEZ.EXE introuvables (ici, A:\\, B:\\) : rien n'a \x82t\x82 "
        "chang\x82.");
    return false;
}

void say_unchanged_programs(const char* what) {
    add(what);
    add(" : C:\\QUORVEL est inchang\x82 ; v\x82rifiez C:.");
    say();
}

// The pair from `source` into C:\QUORVEL: read-only targets are found
// before anything changes, each program is written and checked under a
// temporary name, then the renames put the new pair in place of the old.
bool copy_programs(const char* source) {
    if (same_name(source, IN_FOLDER)) {
        say("Les programmes sont d\x82j\x85 dans C:\\QUORVEL : rien n'est copi\x82.");
        return true;
    }
    uint8_t attributes = 0;
    if (plat::get_attributes(FOLDER, &attributes) != plat::ERR_NONE ||
        (attributes & plat::ATTR_DIRECTORY) == 0) {
        if (plat::make_directory(FOLDER) != plat::ERR_NONE) {
            say("Le dossier C:\\QUORVEL n'a pu \x88tre cr\x82\x82 : rien n'a \x82t\x82 chang\x82 ; "
                "v\x82rifiez C:.");
            return false;
        }
    }
    Name exe[2], fresh[2], old[2];
    for (int i = 0; i < 2; ++i) {
        in_folder(exe[i], PROGRAMS[i], ".EXE");
        in_folder(fresh[i], PROGRAMS[i], ".$$$");
        in_folder(old[i], PROGRAMS[i], ".OLD");
        if (read_only(exe[i].s)) {
            add(exe[i].s);
            add(" en lecture seule : rien n'est chang\x82 ; \x93tez l'attribut.");
            say();
            return false;
        }
    }
    for (int i = 0; i < 2; ++i) {
        Name from;
        make(from, source, PROGRAMS[i], ".EXE");
        if (write_checked(fresh[i].s, from.s, nullptr, 0) != plat::ERR_NONE) {
            if (i) plat::delete_file(fresh[0].s);
            add("La copie de ");
            add(PROGRAMS[i]);
            add(".EXE a \x82"
                "chou\x82");
            say_unchanged_programs("");
            return false;
        }
    }
    Move moves[4];
    int count = 0;
    for (int i = 0; i < 2; ++i) {
        if (exists(exe[i].s)) moves[count++] = Move{exe[i].s, old[i].s};
        moves[count++] = Move{fresh[i].s, exe[i].s};
    }
    if (!move_all(moves, count)) {
        plat::delete_file(fresh[0].s);
        plat::delete_file(fresh[1].s);
        say_unchanged_programs("Remplacement des programmes impossible");
        return false;
    }
    plat::delete_file(old[0].s);
    plat::delete_file(old[1].s);
    say("QUORVEL.EXE et ZOVEZ.EXE sont copi\x82s dans C:\\QUORVEL.");
    return true;
}

// ---- the year --------------------------------------------------------------------

// Runs a program file directly, with an empty command tail, with break
// checking and the handlers given back meanwhile. Answers 0 and how it
// ended (its exit code in the low byte), or the DOS error of the start.
uint16_t run_program_file(const char* path, uint16_t* ended) {
    static const uint8_t empty_tail[2] = {0, 0x0D};
    rt::plain_before_child();
    uint16_t error = plat::exec_program(path, empty_tail);
    rt::plain_after_child();
    if (error == plat::ERR_NONE) *ended = plat::child_exit_code();
    return error;
}

// Whether the year file begins with four digits: they are kept in
// year_digits, their value in *year.
char year_digits[5];

bool read_year(uint16_t* year) {
    uint16_t handle = 0, got = 0;
    if (plat::open_file(YEAR_FILE, 0, &handle) != plat::ERR_NONE) return false;
    uint16_t error = plat::read_file(handle, year_digits, 4, &got);
    plat::close_file(handle);
    if (error || got != 4) return false;
    *year = 0;
    for (int i = 0; i < 4; ++i) {
        char d = year_digits[i];
        if (d < '0' || d > '9') return false;
        *year = static_cast<uint16_t>(*year * 10 + (d - '0'));
    }
    return true;
}

// The end of a line that says what to run again.
void add_run_again(Word word) {
    add(word == Word::Auto ? "relancez INSTALL AUTO." : "relancez INSTALL.");
}

// The end of a line that says the year file was kept.
void add_kept(Word word) {
    add(", ZOVEZ.TXT gard\x82 ; ");
    add_run_again(word);
}

// Runs ZOVEZ in C:\QUORVEL and says what came of it. True when a year
// that QUORVEL accepts is in the year file. The old year file is kept
// aside meanwhile and comes back when no year that QUORVEL takes was
// written; the current drive and the current folder of C: go back to what
// they were.
bool ask_year(Word word) {
    bool had_year = exists(YEAR_FILE);
    if (had_year && plat::rename_file(YEAR_FILE, YEAR_ASIDE) != plat::ERR_NONE) {
        add("ZOVEZ non lanc\x82 (ZOVEZ.TXT n'a pu \x88tre mis de c\x93t\x82) ; ");
        add_run_again(word);
        say();
        return false;
    }
    uint8_t drive = plat::current_drive();
    char c_folder[64] = {};
    bool c_known = plat::current_directory(3, c_folder) == plat::ERR_NONE;
    uint16_t ended = 0;
    uint16_t error = plat::set_current_drive(2);
    if (!error) error = plat::change_directory(FOLDER);
    if (!error) error = run_program_file(ZOVEZ_EXE, &ended);
    // Each is asked once more when refused: the installer must not leave
    // its caller elsewhere.
    if (c_known) {
        Name back;
        make(back, "C:\\", c_folder);
        if (plat::change_directory(back.s)) plat::change_directory(back.s);
    }
    if (plat::set_current_drive(drive)) plat::set_current_drive(drive);

    uint16_t year = 0;
    bool written = read_year(&year);
    bool accepted = written && year >= 1980 && year <= 2099;
    if (accepted) {
        if (had_year) erase(YEAR_ASIDE);
    } else {
        if (exists(YEAR_FILE)) erase(YEAR_FILE);
        if (had_year) plat::rename_file(YEAR_ASIDE, YEAR_FILE);
    }
    uint8_t code = static_cast<uint8_t>(ended);
    if (error) {
        add(error == plat::ERR_NOT_ENOUGH_MEMORY ? "Pas assez de m\x82moire pour ZOVEZ"
                                                 : "ZOVEZ n'a pu \x88tre lanc\x82");
        add_kept(word);
    } else if (accepted) {
        add("L'ann\x82"
            "e ");
        add(year_digits);
        add(" est enregistr\x82"
            "e");
        if (code == 255) {
            add(" ; QUORVEL n'a pu \x88tre lanc\x82 (COMSPEC ou m\x82moire).");
            say();
            add("Pour corriger la date maintenant, tapez C:\\QUORVEL\\QUORVEL");
        } else {
            add(" et QUORVEL a corrig\x82 la date.");
        }
    } else if (written) {
        add("QUORVEL refuse ");
        add(year_digits);
        add(" (hors 1980-2099)");
        add_kept(word);
    } else if (code == 0) {
        add("ZOVEZ arr\x88t\x82 par Ctrl-C, sans ann\x82"
            "e");
        add_kept(word);
    } else {
        add("ZOVEZ n'a pu \x82"
            "crire l'ann\x82"
            "e");
        add_kept(word);
    }
    say();
    return accepted && !error;
}

// ---- AUTOEXEC.BAT ------------------------------------------------------------------

enum class Read : uint8_t { Done, Missing, TooBig, Failed };

Read read_autoexec(uint16_t* length) {
    uint16_t handle = 0;
    *length = 0;
    uint16_t error = plat::open_file(AUTOEXEC, 0, &handle);
    if (error == plat::ERR_FILE_NOT_FOUND) return Read::Missing;
    if (error) return Read::Failed;
    bool too_big = false;
    for (;;) {
        uint16_t got = 0;
        uint16_t room = static_cast<uint16_t>(sizeof old_file - *length);
        if (room == 0) {  // full: one byte more is too much
            uint8_t more = 0;
            error = plat::read_file(handle, &more, 1, &got);
            too_big = got != 0;
            break;
        }
        error = plat::read_file(handle, old_file + *length, room, &got);
        if (error || got == 0) break;
        *length = static_cast<uint16_t>(*length + got);
    }
    uint16_t closed = plat::close_file(handle);
    if (error || closed) return Read::Failed;
    return too_big ? Read::TooBig : Read::Done;
}

void say_autoexec_unchanged(const char* why) {
    add("C:\\AUTOEXEC.BAT ");
    add(why);
    add(" et reste tel quel ; v\x82rifiez C:.");
    say();
}

void say_too_big() {
    say("C:\\AUTOEXEC.BAT d\x82passe 15000 octets et reste tel quel ; changez-le \x85 la main.");
}

// Puts the new bytes in place of C:\AUTOEXEC.BAT: written and checked
// under a temporary name, the old file kept as the backup when there is
// none yet. After a failure the old file is there as it was.
bool replace_autoexec(bool existed, uint16_t length, bool* backed_up) {
    *backed_up = false;
    if (write_checked(AUTOEXEC_NEW, nullptr, new_file, length) != plat::ERR_NONE) {
        say_autoexec_unchanged("n'a pu \x88tre chang\x82");
        return false;
    }
    Move moves[2];
    int count = 0;
    const char* aside = nullptr;
    if (existed) {
        // A backup is made only where none is: a look that fails makes none.
        uint8_t attributes = 0;
        uint16_t look = plat::get_attributes(BACKUP, &attributes);
        if (look != plat::ERR_NONE && look != plat::ERR_FILE_NOT_FOUND) {
            plat::delete_file(AUTOEXEC_NEW);
            say_autoexec_unchanged("n'a pu \x88tre remplac\x82");
            return false;
        }
        *backed_up = look == plat::ERR_FILE_NOT_FOUND;
        aside = *backed_up ? BACKUP : AUTOEXEC_OLD;
        moves[count++] = Move{AUTOEXEC, aside};
    }
    moves[count++] = Move{AUTOEXEC_NEW, AUTOEXEC};
    if (!move_all(moves, count)) {
        plat::delete_file(AUTOEXEC_NEW);
        *backed_up = false;
        say_autoexec_unchanged("n'a pu \x88tre remplac\x82");
        return false;
    }
    if (aside == AUTOEXEC_OLD) plat::delete_file(AUTOEXEC_OLD);
    return true;
}

// The old AUTOEXEC.BAT into old_file, and the checks before a change.
bool load_autoexec(Read* read, uint16_t* length) {
    *read = read_autoexec(length);
    if (*read == Read::Failed) {
        say_autoexec_unchanged("n'a pu \x88tre lu");
        return false;
    }
    if (*read == Read::TooBig) {
        say_too_big();
        return false;
    }
    if (*read == Read::Done && read_only(AUTOEXEC)) {
        say("C:\\AUTOEXEC.BAT est en lecture seule et reste tel quel ; \x93tez l'attribut.");
        return false;
    }
    return true;
}

void say_backup(bool backed_up) {
    if (backed_up) {
        say("L'ancien AUTOEXEC.BAT est gard\x82 dans C:\\AUTOEXEC.QUO.");
    } else {
        say("C:\\AUTOEXEC.QUO, la copie d'avant l'installation, reste telle quelle.");
    }
}

bool add_to_autoexec() {
    Read read;
    uint16_t length = 0;
    if (!load_autoexec(&read, &length)) return false;
    rt::Text old = read == Read::Done ? rt::text_of(old_file, length) : rt::Text{nullptr, 0};
    Result r = add_start_line(old, new_file, sizeof new_file);
    if (r.outcome == Outcome::Unchanged) {
        say("C:\\AUTOEXEC.BAT lance d\x82j\x85 QUORVEL : rien n'y est ajout\x82.");
        return true;
    }
    if (r.outcome == Outcome::TooSmall) {
        say_too_big();
        return false;
    }
    bool backed_up = false;
    if (!replace_autoexec(read == Read::Done, r.length, &backed_up)) return false;
    say("La ligne C:\\QUORVEL\\QUORVEL est ajout\x82"
        "e \x85 C:\\AUTOEXEC.BAT.");
    if (read == Read::Missing) {
        say("Il n'y avait pas d'AUTOEXEC.BAT : il est cr\x82\x82, rien n'\x82tait \x85 "
            "sauvegarder.");
    } else {
        say_backup(backed_up);
    }
    return true;
}

bool remove_from_autoexec() {
    Read read;
    uint16_t length = 0;
    if (!load_autoexec(&read, &length)) return false;
    if (read == Read::Missing) {
        say("Il n'y a pas de C:\\AUTOEXEC.BAT : rien \x85 y retirer.");
        return true;
    }
    Result r = remove_start_lines(rt::text_of(old_file, length), new_file, sizeof new_file);
    if (r.outcome == Outcome::Unchanged) {
        say("C:\\AUTOEXEC.BAT ne lance pas QUORVEL : il reste tel quel.");
    } else {
        bool backed_up = false;
        if (r.outcome == Outcome::TooSmall || !replace_autoexec(true, r.length, &backed_up)) {
            if (r.outcome == Outcome::TooSmall) say_too_big();
            return false;
        }
        say("C:\\AUTOEXEC.BAT ne lance plus QUORVEL.");
    }
    if (exists(BACKUP)) say("L'AUTOEXEC.BAT d'avant l'installation est dans C:\\AUTOEXEC.QUO.");
    return true;
}

// ---- taking the programs out ------------------------------------------------------

// The programs go aside together (undone when one cannot), then are
// deleted with the year file; the folder goes when nothing else is in it.
bool remove_programs() {
    uint8_t attributes = 0;
    uint16_t look = plat::get_attributes(FOLDER, &attributes);
    if (look == plat::ERR_FILE_NOT_FOUND || look == plat::ERR_PATH_NOT_FOUND ||
        (look == plat::ERR_NONE && (attributes & plat::ATTR_DIRECTORY) == 0)) {
        say("Il n'y a pas de dossier C:\\QUORVEL : rien \x85 effacer.");
        return true;
    }
    tidy_up(false);
    Name exe[2], old[2];
    bool moved[2] = {};
    bool failed = look != plat::ERR_NONE;
    for (int i = 0; i < 2 && !failed; ++i) {
        in_folder(exe[i], PROGRAMS[i], ".EXE");
        in_folder(old[i], PROGRAMS[i], ".OLD");
        uint16_t e = plat::rename_file(exe[i].s, old[i].s);
        moved[i] = e == plat::ERR_NONE;
        failed = e != plat::ERR_NONE && e != plat::ERR_FILE_NOT_FOUND;
    }
    // A program that a refused rename called missing must really be gone.
    for (int i = 0; i < 2 && !failed; ++i) failed = !moved[i] && exists(exe[i].s);
    if (failed) {
        for (int i = 1; i >= 0; --i)
            if (moved[i]) plat::rename_file(old[i].s, exe[i].s);
        say_unchanged_programs("Les programmes n'ont pu \x88tre effac\x82s");
        return false;
    }
    erase(old[0].s);
    erase(old[1].s);
    erase(YEAR_FILE);
    say("QUORVEL.EXE, ZOVEZ.EXE et ZOVEZ.TXT sont effac\x82s de C:\\QUORVEL.");

    // What else is in the folder, named on lines of at most 79 columns.
    plat::FindResult found{};
    Name pattern;
    make(pattern, IN_FOLDER, "*.*");
    bool others = false;
    constexpr uint8_t ALL = plat::ATTR_HIDDEN | plat::ATTR_SYSTEM | plat::ATTR_DIRECTORY;
    for (uint16_t e = plat::find_first(pattern.s, ALL, &found); e == plat::ERR_NONE;
         e = plat::find_next(&found)) {
        if (found.name[0] == '.') continue;
        if (!others) say("C:\\QUORVEL est gard\x82 : il contient encore d'autres fichiers :");
        others = true;
        uint16_t k = 0;
        while (found.name[k]) ++k;
        if (line.length + k + 2 > 79) say();
        add("  ");
        add(found.name);
    }
    if (others) {
        say();
        return true;
    }
    // The folder cannot go while it is the current folder of C:.
    char c_folder[64] = {};
    if (plat::current_directory(3, c_folder) == plat::ERR_NONE && same_name(c_folder, "QUORVEL"))
        plat::change_directory("C:\\");
    if (plat::remove_directory(FOLDER) != plat::ERR_NONE) {
        say("Le dossier C:\\QUORVEL, vide, n'a pu \x88tre supprim\x82 : effacez-le avec RD.");
        return true;
    }
    say("Le dossier C:\\QUORVEL est supprim\x82.");
    return true;
}

// ---- the program ----------------------------------------------------------------

// How to run INSTALL AUTO from here: the program's own name when known,
// else the drive it was started from.
void say_how_to_add() {
    add("Pour corriger l'ann\x82"
        "e \x85 chaque d\x82"
        "marrage, tapez : ");
    const char* own = own_file();
    uint16_t k = 0;
    while (own[k]) ++k;
    if (k > 4 && same_name(own + k - 4, ".EXE")) {
        for (uint16_t i = 0; i + 4 < k && line.length < sizeof line.bytes; ++i)
            line.bytes[line.length++] = own[i];
    } else {
        char drive[3] = {static_cast<char>('A' + plat::current_drive()), ':', 0};
        add(drive);
        add("INSTALL");
    }
    add(" AUTO");
    say();
}

uint8_t installed(Word word) {
    tidy_up(true);
    Name source;
    if (!find_programs(source)) return EXIT_FAILED;
    if (!copy_programs(source.s)) return EXIT_FAILED;
    if (!ask_year(word)) return EXIT_FAILED;
    if (word == Word::Auto) return add_to_autoexec() ? EXIT_DONE : EXIT_FAILED;
    say_how_to_add();
    return EXIT_DONE;
}

uint8_t removed() {
    tidy_up(false);
    if (!remove_from_autoexec()) return EXIT_FAILED;
    return remove_programs() ? EXIT_DONE : EXIT_FAILED;
}

void body() {
    line.length = 0;
    Name word;
    uint8_t code = EXIT_DONE;
    Word word_said = command_word(word);
    switch (word_said) {
    case Word::Plain:
    case Word::Auto:
        code = installed(word_said);
        break;
    case Word::Remove:
        code = removed();
        break;
    case Word::Wrong:
        add("INSTALL ne conna\x8Ct pas le mot \xAE");
        word.s[20] = 0;  // a long word is shown cut
        add(word.s);
        add("\xAF : rien n'a \x82t\x82 chang\x82.");
        say();
        usage();
        code = EXIT_WRONG_WORD;
        break;
    }
    rt::end_plain_program(code);
}

}  // namespace

const rt::Program program = {"INSTALL ", body, false};

}  // namespace install
