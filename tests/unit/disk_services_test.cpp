// The folder, name, attribute and search services on the simulated PC's
// disk: what each answers and what it leaves on the disk.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace {

// C: holds AUTOEXEC.BAT, the read-only RO.TXT, DOS\COMMAND.COM and
// QUORVEL\ with ZOVEZ.TXT and the empty OLD\; the current directory is
// QUORVEL. D: has a folder WORK; A: is a floppy drive without a disk.
void set_up() {
    // Every case and test begins here, so folders made, files renamed or faults set by one are
    // gone before the next.
    sim::reset();
    sim::Disk& d = sim::pc().disk;
    d.add_file("C:\\AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
    // The last argument makes the file read-only; its attributes later read as 0x21, where a plain
    // file has 0x20.
    d.add_file("C:\\RO.TXT", "keep", true);
    d.add_file("C:\\DOS\\COMMAND.COM", "MZ");
    d.add_file("C:\\QUORVEL\\ZOVEZ.TXT", "1999");
    // OLD has to be added by itself because it holds no file. DOS and QUORVEL come into being with
    // the files placed in them.
    d.add_directory("C:\\QUORVEL\\OLD");
    // Kept without drive letter or leading backslash; an empty string means the root. Relative
    // names in the tests resolve against this, so "new" becomes C:\QUORVEL\NEW.
    d.drives['C'].current_directory = "QUORVEL";
    d.add_directory("D:\\WORK");
    // The drive exists, but calls that reach it fail with this error until fault is set back to 0.
    d.add_drive('A').fault = plat::ERR_NOT_READY;
}

const sim::Disk& disk() { return sim::pc().disk; }
// False both for other contents and for a missing file, so one call checks that the file is there
// and unchanged.
bool file_is(const char* name, const char* bytes) {
    const sim::File* f = disk().file(name);
    return f && f->bytes == bytes;
}
bool no_file(const char* name) { return disk().file(name) == nullptr; }
bool folder(const char* name) { return disk().has_directory(name); }
// The disk is const here, so at() does the lookup without being able to add a drive.
std::string current(char drive) { return disk().drives.at(drive).current_directory; }

// One service call with its expected error and a look at the disk. The look runs on the same disk
// straight after the call and may use services itself: "clear read-only" proves its point by
// deleting the file.
struct Case {
    const char* what;
    std::function<uint16_t()> call;
    uint16_t answer;
    std::function<bool()> after;  // what the disk shows afterwards
};

TEST(DiskServices, FoldersNamesAndAttributes) {
    using namespace plat;
    // The refused calls matter as much as the successful ones: after an error the look at the disk
    // checks, where there is something to see, that nothing was changed or lost. Cases whose look
    // returns true rest on the error code alone. Names are given in mixed case and both relative
    // and absolute, since the services must treat "zovez.txt" and C:\QUORVEL\ZOVEZ.TXT as the same
    // file.
    const Case cases[] = {
        {"make a folder", [] { return make_directory("C:\\NEW"); }, 0,
         [] { return folder("C:\\NEW"); }},
        {"make one in the current directory", [] { return make_directory("new"); }, 0,
         [] { return folder("C:\\QUORVEL\\NEW"); }},
        {"make one that is there", [] { return make_directory("C:\\QUORVEL"); }, ERR_ACCESS_DENIED,
         [] { return file_is("C:\\QUORVEL\\ZOVEZ.TXT", "1999"); }},
        {"make one with a file's name", [] { return make_directory("ZOVEZ.TXT"); },
         ERR_ACCESS_DENIED, [] { return file_is("C:\\QUORVEL\\ZOVEZ.TXT", "1999"); }},
        {"make one in a missing folder", [] { return make_directory("C:\\GONE\\NEW"); },
         ERR_PATH_NOT_FOUND, [] { return !folder("C:\\GONE"); }},
        {"remove an empty folder", [] { return remove_directory("C:\\QUORVEL\\OLD"); }, 0,
         [] { return !folder("C:\\QUORVEL\\OLD"); }},
        {"remove one that is not empty", [] { return remove_directory("C:\\DOS"); },
         ERR_ACCESS_DENIED, [] { return file_is("C:\\DOS\\COMMAND.COM", "MZ"); }},
        {"remove the current directory", [] { return remove_directory("c:\\quorvel"); },
         ERR_CURRENT_DIRECTORY, [] { return folder("C:\\QUORVEL"); }},
        {"remove the root", [] { return remove_directory("C:\\"); }, ERR_ACCESS_DENIED,
         [] { return true; }},
        {"remove a file", [] { return remove_directory("C:\\AUTOEXEC.BAT"); }, ERR_PATH_NOT_FOUND,
         [] { return !no_file("C:\\AUTOEXEC.BAT"); }},
        {"remove a missing folder", [] { return remove_directory("C:\\GONE"); }, ERR_PATH_NOT_FOUND,
         [] { return true; }},
        {"change to a folder", [] { return change_directory("OLD"); }, 0,
         [] { return current('C') == "QUORVEL\\OLD"; }},
        {"change to the root", [] { return change_directory("\\"); }, 0,
         [] { return current('C').empty(); }},
        {"change another drive's", [] { return change_directory("D:\\WORK"); }, 0,
         [] {
             // Each drive has its own current directory. Changing the one of D: must leave that of
             // C: alone and must not switch drives. Drive numbers count from 0 for A:, so 2 is C:.
             return current('D') == "WORK" && current('C') == "QUORVEL" && current_drive() == 2;
         }},
        {"change to a file", [] { return change_directory("ZOVEZ.TXT"); }, ERR_PATH_NOT_FOUND,
         [] { return current('C') == "QUORVEL"; }},
        {"delete a file", [] { return delete_file("zovez.txt"); }, 0,
         [] { return no_file("C:\\QUORVEL\\ZOVEZ.TXT"); }},
        {"delete a read-only file", [] { return delete_file("C:\\RO.TXT"); }, ERR_ACCESS_DENIED,
         [] { return file_is("C:\\RO.TXT", "keep"); }},
        {"delete a folder", [] { return delete_file("OLD"); }, ERR_ACCESS_DENIED,
         [] { return folder("C:\\QUORVEL\\OLD"); }},
        {"delete a missing file", [] { return delete_file("C:\\NONE.TXT"); }, ERR_FILE_NOT_FOUND,
         [] { return true; }},
        {"delete in a missing folder", [] { return delete_file("C:\\GONE\\A.TXT"); },
         ERR_PATH_NOT_FOUND, [] { return true; }},
        {"rename", [] { return rename_file("ZOVEZ.TXT", "zovez.bak"); }, 0,
         [] {
             // The new name was given in small letters and is found in capitals, with its contents
             // intact.
             return no_file("C:\\QUORVEL\\ZOVEZ.TXT") && file_is("C:\\QUORVEL\\ZOVEZ.BAK", "1999");
         }},
        {"rename onto an existing file",
         [] { return rename_file("C:\\AUTOEXEC.BAT", "C:\\QUORVEL\\ZOVEZ.TXT"); },
         ERR_ACCESS_DENIED,
         [] {
             // Both files are checked, because a faulty rename could lose either the source or the
             // target.
             return file_is("C:\\AUTOEXEC.BAT", "PATH C:\\DOS\r\n") &&
                    file_is("C:\\QUORVEL\\ZOVEZ.TXT", "1999");
         }},
        {"rename onto itself", [] { return rename_file("ZOVEZ.TXT", "C:\\QUORVEL\\ZOVEZ.TXT"); },
         ERR_ACCESS_DENIED, [] { return file_is("C:\\QUORVEL\\ZOVEZ.TXT", "1999"); }},
        {"rename onto a folder", [] { return rename_file("ZOVEZ.TXT", "OLD"); }, ERR_ACCESS_DENIED,
         [] { return file_is("C:\\QUORVEL\\ZOVEZ.TXT", "1999"); }},
        {"rename into another folder",
         [] { return rename_file("C:\\AUTOEXEC.BAT", "C:\\DOS\\AUTOEXEC.OLD"); }, 0,
         [] {
             // A rename to another folder of the same drive moves the file. Across drives the call
             // is refused with ERR_NOT_SAME_DEVICE instead.
             return no_file("C:\\AUTOEXEC.BAT") &&
                    file_is("C:\\DOS\\AUTOEXEC.OLD", "PATH C:\\DOS\r\n");
         }},
        {"rename a read-only file", [] { return rename_file("C:\\RO.TXT", "C:\\RO2.TXT"); }, 0,
         [] { return disk().file("C:\\RO2.TXT") && disk().file("C:\\RO2.TXT")->read_only; }},
        {"rename to another drive",
         [] { return rename_file("C:\\AUTOEXEC.BAT", "D:\\AUTOEXEC.BAT"); }, ERR_NOT_SAME_DEVICE,
         [] { return !no_file("C:\\AUTOEXEC.BAT") && no_file("D:\\AUTOEXEC.BAT"); }},
        {"rename a folder", [] { return rename_file("C:\\DOS", "C:\\DOS2"); }, ERR_ACCESS_DENIED,
         [] { return folder("C:\\DOS") && !folder("C:\\DOS2"); }},
        {"rename a missing file", [] { return rename_file("GONE.TXT", "NEW.TXT"); },
         ERR_FILE_NOT_FOUND, [] { return no_file("C:\\QUORVEL\\NEW.TXT"); }},
        {"rename into a missing folder", [] { return rename_file("ZOVEZ.TXT", "C:\\GONE\\Z.TXT"); },
         ERR_PATH_NOT_FOUND, [] { return file_is("C:\\QUORVEL\\ZOVEZ.TXT", "1999"); }},
        {"set hidden and system", [] { return set_attributes("C:\\AUTOEXEC.BAT", 0x06); }, 0,
         [] {
             uint8_t a = 0;
             // The value has to be exactly 0x06: setting replaces the attributes and does not add
             // to them, so the 0x20 that a new file carries is gone.
             return get_attributes("C:\\AUTOEXEC.BAT", &a) == 0 && a == 0x06;
         }},
        {"set the directory bit", [] { return set_attributes("C:\\AUTOEXEC.BAT", 0x10); },
         ERR_ACCESS_DENIED, [] { return true; }},
        {"set a folder's", [] { return set_attributes("C:\\DOS", 0x00); }, ERR_ACCESS_DENIED,
         [] { return true; }},
        {"set a missing file's", [] { return set_attributes("C:\\NONE", 0x00); },
         ERR_FILE_NOT_FOUND, [] { return true; }},
        {"clear read-only", [] { return set_attributes("C:\\RO.TXT", 0x20); }, 0,
         [] { return delete_file("C:\\RO.TXT") == 0; }},
        {"make the current drive D:", [] { return set_current_drive(3); }, 0,
         [] { return current_drive() == 3 && make_directory("NEW") == 0 && folder("D:\\NEW"); }},
        {"make a missing drive current", [] { return set_current_drive(16); }, ERR_INVALID_DRIVE,
         [] { return current_drive() == 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lambdas in the table have not run yet, so each call meets a freshly built disk.
        set_up();
        EXPECT_EQ(c.call(), c.answer);
        // Has to come before the look at the disk, whose own service calls could replace the
        // stored error. After a success the extended error is left unchecked.
        if (c.answer) {
            EXPECT_EQ(extended_error(), c.answer);
        }
        EXPECT_TRUE(c.after());
    }
}

TEST(DiskServices, AttributesKeepAFileFromChanges) {
    set_up();
    uint8_t a = 0;
    // A plain file, a read-only file and a folder: 0x21 is the 0x20 of a plain file with the
    // read-only bit added, while a folder shows its directory bit alone.
    const std::pair<const char*, uint8_t> seen[] = {
        {"zovez.txt", 0x20}, {"C:\\RO.TXT", 0x21}, {"C:\\DOS", 0x10}};
    for (auto [name, attributes] : seen) {
        EXPECT_EQ(plat::get_attributes(name, &a), 0) << name;
        EXPECT_EQ(a, attributes) << name;
    }
    // The two errors tell what is missing: the name within an existing folder here, the folder
    // itself on the next line.
    EXPECT_EQ(plat::get_attributes("C:\\NONE.TXT", &a), plat::ERR_FILE_NOT_FOUND);
    EXPECT_EQ(plat::get_attributes("C:\\GONE\\A.TXT", &a), plat::ERR_PATH_NOT_FOUND);
    // Read-only: no writing, no deleting, no emptying create; reading still.
    ASSERT_EQ(plat::set_attributes("ZOVEZ.TXT", plat::ATTR_READ_ONLY), 0);
    uint16_t h = 0;
    EXPECT_EQ(plat::open_file("ZOVEZ.TXT", 1, &h), plat::ERR_ACCESS_DENIED);
    EXPECT_EQ(plat::open_file("ZOVEZ.TXT", 2, &h), plat::ERR_ACCESS_DENIED);
    EXPECT_EQ(plat::delete_file("ZOVEZ.TXT"), plat::ERR_ACCESS_DENIED);
    // The version is changed just before the create that the comment above calls emptying. The
    // contents check after it shows that the file kept its four bytes. The setting lasts until the
    // next reset.
    sim::pc().version = 0x0210;
    EXPECT_EQ(plat::create_new_file("ZOVEZ.TXT", 0, &h), plat::ERR_ACCESS_DENIED);
    EXPECT_TRUE(file_is("C:\\QUORVEL\\ZOVEZ.TXT", "1999"));
    // Mode 0 opens for reading alone, which the read-only attribute permits; modes 1 and 2 above
    // ask for writing.
    ASSERT_EQ(plat::open_file("ZOVEZ.TXT", 0, &h), 0);
    EXPECT_EQ(plat::close_file(h), 0);
}

TEST(DiskServices, AFullDirectoryTakesNoFolder) {
    set_up();
    // No further entry fits on the drive, although the path and the name are in order.
    sim::pc().disk.drives['C'].directory_full = true;
    EXPECT_EQ(plat::make_directory("C:\\NEW"), plat::ERR_ACCESS_DENIED);
    // The answer and the extended error differ here: the call reports a plain refusal and the
    // extended error gives the closer reason. This could not be a row of the big table, whose loop
    // expects both to be equal.
    EXPECT_EQ(plat::extended_error(), plat::ERR_CANNOT_MAKE);
    EXPECT_FALSE(folder("C:\\NEW"));
}

TEST(DiskServices, AHandleFollowsItsFileThroughARename) {
    set_up();
    uint16_t h = 0;
    ASSERT_EQ(plat::open_file("ZOVEZ.TXT", 2, &h), 0);
    // The file is still open for reading and writing while both its folder and its name change.
    ASSERT_EQ(plat::rename_file("ZOVEZ.TXT", "C:\\DOS\\YEAR.TXT"), 0);
    uint16_t done = 0;
    // The write begins at the start of the file, so "2024" takes the place of "1999" instead of
    // following it.
    EXPECT_EQ(plat::write_file(h, "2024", 4, &done), 0);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(plat::close_file(h), 0);
    // Looked up under the new path: the bytes written through the old handle must have arrived
    // there.
    EXPECT_TRUE(file_is("C:\\DOS\\YEAR.TXT", "2024"));
}

// Every new service meets a drive without a disk, or a failure that the
// fault sweep injects, with that error and without a change.
TEST(DiskServices, CriticalErrorsAndInjectedFailures) {
    // Shared by the lambdas below, which capture them by reference; their contents are not checked
    // in the loop.
    plat::FindResult r{};
    uint8_t a = 0;
    // Brings services with different parameters to one form, a name in and an error out, so that
    // one loop can test them. The text must be the service's name as the call log writes it,
    // because the loop compares the two.
    const std::pair<const char*, std::function<uint16_t(const char*)>> services[] = {
        {"make_directory", [](const char* n) { return plat::make_directory(n); }},
        {"remove_directory", [](const char* n) { return plat::remove_directory(n); }},
        {"change_directory", [](const char* n) { return plat::change_directory(n); }},
        {"delete_file", [](const char* n) { return plat::delete_file(n); }},
        {"rename_file",
         [](const char* n) {
             // Takes the first two characters, the drive, for the new name: "A:\OLD" gives
             // "A:NEW.TXT". With both names on one drive, the call cannot fail for naming two
             // different drives.
             return plat::rename_file(n, (std::string(n, 2) + "NEW.TXT").c_str());
         }},
        {"get_attributes", [&](const char* n) { return plat::get_attributes(n, &a); }},
        {"set_attributes", [](const char* n) { return plat::set_attributes(n, 0); }},
        {"find_first", [&](const char* n) { return plat::find_first(n, 0x10, &r); }},
    };
    for (const auto& [service, call] : services) {
        SCOPED_TRACE(service);
        set_up();
        EXPECT_EQ(call("A:\\OLD"), plat::ERR_NOT_READY);
        EXPECT_EQ(plat::extended_error(), plat::ERR_NOT_READY);
        // The same on C:, failed as the fault sweep fails a call.
        sim::PC& pc = sim::pc();
        // Makes the very next call that can fail do so. The count is read at this point because
        // the call on A: may already have raised it.
        pc.fail_call = pc.fallible_calls + 1;
        pc.fault_error = plat::ERR_WRITE_FAULT;
        // The folder exists, so several of these services would otherwise succeed, and
        // remove_directory would take it away. The check at the end of the loop shows that the
        // injected failure comes before any change.
        EXPECT_EQ(call("C:\\QUORVEL\\OLD"), plat::ERR_WRITE_FAULT);
        // The last entry in the log must begin with this service's name, which shows that the
        // failure hit the intended call.
        EXPECT_EQ(pc.calls.back().rfind(service, 0), 0u) << pc.calls.back();
        EXPECT_TRUE(folder("C:\\QUORVEL\\OLD"));
    }
    // A search under way on a drive whose disk went.
    set_up();
    sim::pc().disk.add_file("A:\\X.TXT", "");
    // Puts a disk into the drive, so to speak, so that the search can begin; the fault returns
    // before the second step.
    sim::pc().disk.drives['A'].fault = 0;
    ASSERT_EQ(plat::find_first("A:\\*.*", 0, &r), 0);
    sim::pc().disk.drives['A'].fault = plat::ERR_NOT_READY;
    // The error of the drive has to come through; an answer of "no more files" would look like a
    // normal end of the search.
    EXPECT_EQ(plat::find_next(&r), plat::ERR_NOT_READY);
}

// All that a search finds, in order; "3" or "18" when find_first fails so.
std::vector<std::string> found(const char* pattern, uint8_t attributes) {
    plat::FindResult r{};
    std::vector<std::string> names;
    uint16_t e = plat::find_first(pattern, attributes, &r);
    // An empty result is not treated as a failure here, so that the checks on the end of the
    // search below run for it as well. Other errors return at once as text, which lets the table
    // hold names and errors in the same kind of list.
    if (e != 0 && e != plat::ERR_NO_MORE_FILES) return {std::to_string(e)};
    for (; e == 0; e = plat::find_next(&r)) names.push_back(r.name);
    // The loop stops on any error, so this makes sure that it was the regular end and not a
    // failure halfway.
    EXPECT_EQ(e, plat::ERR_NO_MORE_FILES);
    EXPECT_EQ(plat::find_next(&r), plat::ERR_NO_MORE_FILES);  // and stays at the end
    return names.empty() ? std::vector<std::string>{"18"} : names;
}

TEST(DiskServices, SearchesMatchAsDosDoes) {
    set_up();
    sim::Disk& d = sim::pc().disk;
    d.add_file("C:\\QUORVEL\\QUORVEL.EXE", "MZ");
    d.add_file("C:\\QUORVEL\\ZOVEZ.EXE", "MZ");
    d.add_file("C:\\QUORVEL\\README", "");
    d.add_file("C:\\QUORVEL\\HIDDEN.SYS", "");
    // Sets the attribute directly in the drive's file table, whose keys are paths with a leading
    // backslash but no drive letter.
    d.drives['C'].files["\\QUORVEL\\HIDDEN.SYS"].flags = plat::ATTR_HIDDEN;
    // Twelve characters before the dot are more than the eight a DOS name allows, so no search
    // below lists this file, not even "*.*".
    d.add_file("C:\\QUORVEL\\LONGFILENAME.TXT", "");  // no DOS name
    using V = std::vector<std::string>;
    // The attributes widen a search and do not narrow it: with ATTR_HIDDEN the hidden file joins
    // the ordinary ones, and with ATTR_DIRECTORY the folders do. Read-only files need no attribute
    // to be found. Name and extension are matched separately, so "*" without a dot finds README,
    // which has no extension, but not ZOVEZ.TXT. The names are expected in alphabetical order.
    const struct {
        const char* pattern;
        uint8_t attributes;
        V names;
    } searches[] = {
        {"C:\\QUORVEL\\*.*", 0, V{"QUORVEL.EXE", "README", "ZOVEZ.EXE", "ZOVEZ.TXT"}},
        {"*.exe", 0, V{"QUORVEL.EXE", "ZOVEZ.EXE"}},
        {"C:\\QUORVEL\\*", 0, V{"README"}},
        {"zovez.???", 0, V{"ZOVEZ.EXE", "ZOVEZ.TXT"}},
        {"Z?VEZ.T*", 0, V{"ZOVEZ.TXT"}},
        {"ZOVEZ.TXTX", 0, V{"ZOVEZ.TXT"}},  // cut to its field
        {"README.*", 0, V{"README"}},
        {"QUORVEL?.EXE", 0, V{"QUORVEL.EXE"}},  // '?' takes the blank too
        {"*.*", plat::ATTR_HIDDEN,
         V{"HIDDEN.SYS", "QUORVEL.EXE", "README", "ZOVEZ.EXE", "ZOVEZ.TXT"}},
        {"*.*", plat::ATTR_DIRECTORY,
         V{".", "..", "OLD", "QUORVEL.EXE", "README", "ZOVEZ.EXE", "ZOVEZ.TXT"}},
        {"OLD", plat::ATTR_DIRECTORY, V{"OLD"}},
        {"OLD", 0, V{"18"}},
        {"C:\\*.*", plat::ATTR_DIRECTORY,
         V{"AUTOEXEC.BAT", "DOS", "QUORVEL", "RO.TXT"}},  // no "." in the root
        {"*.COM", 0, V{"18"}},
        {"*.*", plat::ATTR_VOLUME, V{"18"}},
        {"C:\\GONE\\*.*", 0, V{"3"}},
        {"Q:\\*.*", 0, V{"3"}},
    };
    for (const auto& s : searches) EXPECT_EQ(found(s.pattern, s.attributes), s.names) << s.pattern;
    // What an entry found tells.
    plat::FindResult r{};
    ASSERT_EQ(plat::find_first("C:\\RO.*", 0, &r), 0);
    EXPECT_EQ(std::string(r.name), "RO.TXT");
    EXPECT_EQ(r.attributes, 0x21);
    // EXPECT_EQ takes its arguments by reference; the braces hand it a copy of the field. The 4 is
    // the length of "keep".
    EXPECT_EQ(uint32_t{r.size}, 4u);
    ASSERT_EQ(plat::find_first("C:\\DOS", plat::ATTR_DIRECTORY, &r), 0);
    EXPECT_EQ(r.attributes, plat::ATTR_DIRECTORY);
}

// Removing what a search finds, entry by entry, as an uninstall does: no
// entry is skipped, and two searches go on side by side.
TEST(DiskServices, SearchesGoOnWhileTheirFilesGo) {
    set_up();
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"})
        sim::pc().disk.add_file(std::string("C:\\QUORVEL\\OLD\\") + name, "x");
    plat::FindResult r{}, other{};
    // Begun first and held open over the whole loop with its own FindResult, so any state shared
    // between the two searches would show in the checks on it below.
    ASSERT_EQ(plat::find_first("C:\\DOS\\*.*", 0, &other), 0);
    std::vector<std::string> removed;
    for (uint16_t e = plat::find_first("OLD\\*.TXT", 0, &r); e == 0; e = plat::find_next(&r)) {
        removed.push_back(r.name);
        // The search gives the bare name, so the folder has to be put in front again. The file
        // goes before find_next is called, which is the moment when a search that counts positions
        // would skip an entry.
        EXPECT_EQ(plat::delete_file((std::string("OLD\\") + r.name).c_str()), 0);
    }
    EXPECT_EQ(removed, (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT", "D.TXT"}));
    // The first result is still in place after the other search and four deletions, and the next
    // line shows that this search also ends properly.
    EXPECT_EQ(std::string(other.name), "COMMAND.COM");
    EXPECT_EQ(plat::find_next(&other), plat::ERR_NO_MORE_FILES);
    // Succeeds just because the folder is now empty; one that still holds a file is refused, as
    // the DOS case in the big table shows.
    EXPECT_EQ(plat::remove_directory("OLD"), 0);
}

}  // namespace
