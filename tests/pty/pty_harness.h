// Runs a program in a pseudo-terminal whose screen is kept by libvterm, the
// way a person at a terminal would see it: the emulator's replies (to
// CSI 6n, ...) go back to the program, keys can be sent, rows, cursor and
// modes read back, and the end waited for with a timeout.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

struct VTerm;

namespace pty {

struct Options {
    std::vector<std::string> argv;       // argv[0] is the program's path
    std::vector<std::string> env;        // NAME=value, added to (or replacing in) ours
    std::vector<std::string> unset_env;  // names taken out of ours
    int rows = 25;
    int columns = 80;
    bool stdout_to_pipe = false;  // standard output a pipe, the pty stays as 0 and 2
    bool stdout_to_file = false;  // standard output a file (as > out.txt), read by piped()
    bool stdin_null = false;      // standard input /dev/null
    std::string stdin_path;       // standard input this file, opened for reading ("" = the pty)
    int stdin_fd = -1;            // standard input this descriptor of ours (-1 = the pty)
    std::string prefill;          // shown by the terminal before the program starts
    bool answer_queries = true;   // false: the emulator's replies are dropped
    std::string directory;        // working directory ("" = ours)
    // The program in a process group of its own in our session, the pty not
    // its controlling terminal: a stop (SIGTSTP) stops it, as a shell's job.
    // In a session of its own the kernel never stops it: no parent of that
    // session holds its group (an orphaned group).
    bool own_group = false;
    bool hangup_ignored = false;  // started with SIGHUP ignored, as by nohup
};

class Session {
public:
    explicit Session(const Options& options);
    ~Session();  // ends the program if it still runs
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Reads what the program sent, for up to `ms` milliseconds.
    void pump(int ms);
    // Pumps until `done` answers true; false after `timeout_ms`.
    bool wait_for(const std::function<bool()>& done, int timeout_ms = 5000);
    bool wait_for_text(const std::string& utf8, int timeout_ms = 5000);
    // Types bytes at the terminal.
    void send(const std::string& bytes);
    void signal(int sig);
    // Makes the terminal `rows` x `columns`, as a window resized by hand;
    // libvterm keeps the cells that still fit.
    void resize(int rows, int columns);
    // The exit status as waitpid gives it, or -1 when the program has not
    // ended within the timeout. What the program sent last is read first.
    int wait_exit(int timeout_ms = 5000);
    // Pumps until the program has stopped (a job stopped: waitpid's
    // WUNTRACED); false when it has not within the timeout, or ended.
    bool wait_stopped(int timeout_ms = 5000);
    // The terminal goes away, as a window closed: its master side is closed
    // while the program lives on. Nothing more is read or typed.
    void hang_up();
    // Text pasted at the terminal: between the marks of bracketed paste mode
    // (CSI 200~ ... CSI 201~) when the program asked for them.
    void paste(const std::string& bytes);
    // Bytes the emulator takes as if the program had sent them, the program
    // not knowing: a terminal that lost its cells at a resize, say.
    void emulator_writes(const std::string& bytes);

    // Row r (1-based) as UTF-8, trailing blanks removed.
    std::string row(int r) const;
    std::string screen_text() const;  // all rows, '\n' between them
    int cursor_row() const;           // 1-based
    int cursor_column() const;
    // The emulator's modes, asked with DECRQM.
    bool autowrap();
    bool cursor_visible();
    bool bracketed_paste();  // DECSET 2004: pastes marked
    // The cursor's shape in the emulator (DECSCUSR sets it): 1 block,
    // 2 underline, 3 bar (libvterm's numbers), and whether it blinks.
    int cursor_shape() const { return cursor_shape_; }
    bool cursor_blinks() const { return cursor_blink_; }
    // The settings of the terminal as the program sees them, now and as
    // they were before it started.
    termios settings() const;
    const termios& initial_settings() const { return initial_; }
    // Waits until the program reads keys: then every byte typed is a key,
    // Ctrl-C included (the terminal's signal keys are off).
    bool wait_for_key_read(int timeout_ms = 2000);

    size_t bytes_received() const { return received_.size(); }
    const std::string& received() const { return received_; }  // everything sent to the pty
    // What reached the standard output pipe, or the file.
    const std::string& piped() const;
    pid_t pid() const { return pid_; }

private:
    bool dec_mode(int mode);
    void feed(const char* bytes, size_t n);
    static void on_output(const char* bytes, size_t n, void* user);
    static int on_termprop(int prop, const void* value, void* user);

    VTerm* vt_ = nullptr;
    int master_ = -1;
    int slave_ = -1;
    int pipe_ = -1;
    int out_file_ = -1;  // the file of standard output, unlinked
    pid_t pid_ = -1;
    int status_ = -1;
    bool exited_ = false;
    bool capture_replies_ = false;
    bool answer_queries_ = true;
    std::string replies_;
    int cursor_shape_ = 0;
    bool cursor_blink_ = false;
    termios initial_{};
    std::string received_;
    mutable std::string piped_;
};

// Whether two terminal settings are the same in every flag and control
// character; the differences as text otherwise.
std::string settings_difference(const termios& a, const termios& b);

// Test expectations. The terminal is as the program found it: the same
// settings, autowrap on, the cursor shown.
void expect_given_back(Session& s);
// Rows first, first + 1, ... each match a pattern (a regular expression,
// the whole row).
void expect_rows_match(const Session& s, int first, const std::vector<std::string>& patterns);

// The rows (UTF-8, trailing blanks removed) of a terminal of that size that
// showed `prefill` and then took `bytes`: how a part of what a program sent
// looked, before what came after it changed the screen.
std::vector<std::string> replayed_rows(const std::string& prefill, const std::string& bytes,
                                       int rows = 25, int columns = 80);

}  // namespace pty
