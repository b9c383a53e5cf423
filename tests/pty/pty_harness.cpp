/*
 * Runs a program in a child process on a pseudo-terminal and feeds what it writes to a libvterm
 * emulator, so that a test can ask for the screen, the cursor, the modes and the terminal
 * settings. No thread works in the background: output is read only in pump, which the waiting
 * calls repeat until their condition holds or time runs out. What is sent goes to the master side,
 * as typing does, and the emulator's answers take the same way back. The session keeps the slave
 * side open too, so the settings can still be read after the program has ended.
 */
#include "tests/pty/pty_harness.h"

#include <fcntl.h>
#include <stdlib.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "tests/support/support.h"

namespace pty {

namespace {

using support::now_ms;

std::string name_of(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The inherited variables come first, without those that unset_env or env names, then env itself.
// A name in both lists is therefore set, to the value in env. The inherited TERM is never passed
// on: it is xterm unless env gives another.
std::vector<std::string> child_environment(const Options& o) {
    std::vector<std::string> out;
    auto dropped = [&](const std::string& name) {
        for (const auto& u : o.unset_env)
            if (u == name) return true;
        for (const auto& e : o.env)
            if (name_of(e) == name) return true;
        return name == "TERM";
    };
    for (char** e = environ; *e; ++e)
        if (!dropped(name_of(*e))) out.emplace_back(*e);
    bool term_given = false;
    for (const auto& e : o.env) term_given |= name_of(e) == "TERM";
    if (!term_given) out.emplace_back("TERM=xterm");
    for (const auto& e : o.env) out.push_back(e);
    return out;
}

// U+00E9, for example, is below 0x800: 0xC0 | 3 and 0x80 | 0x29 give the bytes C3 A9.
void append_utf8(std::string& s, uint32_t u) {
    if (u < 0x80) {
        s += static_cast<char>(u);
    } else if (u < 0x800) {
        s += static_cast<char>(0xC0 | (u >> 6));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        s += static_cast<char>(0xE0 | (u >> 12));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (u >> 18));
        s += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Row r (0-based) of a libvterm screen as UTF-8, trailing blanks removed.
std::string screen_row(VTermScreen* screen, int r, int columns) {
    std::string s;
    for (int c = 0; c < columns; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
        // A cell never written counts as a blank, so at the end of the row it is trimmed like a
        // written one.
        if (cell.chars[0] == 0) {
            s += ' ';
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
            append_utf8(s, cell.chars[i]);
        // A wide character fills two cells; the second is skipped, so an index into the string is
        // not a column.
        if (cell.width == 2) ++c;
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

Session::Session(const Options& o) : answer_queries_(o.answer_queries) {
    if (o.argv.empty()) throw std::invalid_argument("no program");
    vt_ = vterm_new(o.rows, o.columns);
    vterm_set_utf8(vt_, 1);
    // libvterm keeps `this` for both callbacks, so the session must stay at its address.
    vterm_output_set_callback(vt_, &Session::on_output, this);
    // Static because libvterm keeps a pointer to the table, not a copy.
    static VTermScreenCallbacks callbacks{};
    callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* self) {
        return Session::on_termprop(prop, value, self);
    };
    vterm_screen_set_callbacks(vterm_obtain_screen(vt_), &callbacks, this);
    vterm_screen_reset(vterm_obtain_screen(vt_), 1);
    // The prefill reaches the emulator alone: the program never sees it and received_ does not
    // hold it.
    if (!o.prefill.empty()) vterm_input_write(vt_, o.prefill.data(), o.prefill.size());

    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(o.rows);
    ws.ws_col = static_cast<unsigned short>(o.columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
    // The program keeps only the copies dup2 makes as 0, 1 and 2. If it inherited the master,
    // closing it in hang_up would not hang up the terminal.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    tcgetattr(slave_, &initial_);
    int out_pipe[2] = {-1, -1};
    if (o.stdout_to_pipe && pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (o.stdout_to_file) {
        char name[] = "/tmp/pty-stdout-XXXXXX";
        out_file_ = mkostemp(name, O_CLOEXEC);
        if (out_file_ < 0) throw std::runtime_error("mkostemp");
        // The file lives on through its descriptor and leaves nothing behind in /tmp.
        unlink(name);
    }

    std::vector<std::string> env = child_environment(o);
    // These pointers borrow the strings of `o` and `env`, which must stay unchanged until execve.
    std::vector<char*> argv, envp;
    for (const auto& a : o.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        // With own_group the child stays in the test's session and the pty is not made its
        // controlling terminal. Otherwise setsid has to come first, since only a session leader
        // can take a controlling terminal, and without one a typed Ctrl-C would raise no SIGINT.
        if (o.own_group) {
            setpgid(0, 0);
        } else {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
        }
        // The later choice wins: stdin_fd over stdin_path over stdin_null. Opening a FIFO here
        // blocks until it has a writer.
        int in = o.stdin_null ? open("/dev/null", O_RDONLY) : slave_;
        if (!o.stdin_path.empty()) in = open(o.stdin_path.c_str(), O_RDONLY);
        if (o.stdin_fd >= 0) in = o.stdin_fd;
        dup2(in, 0);
        dup2(o.stdout_to_pipe ? out_pipe[1] : out_file_ >= 0 ? out_file_ : slave_, 1);
        dup2(slave_, 2);
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        // Blocked and ignored signals survive execve, so both are cleared of what the test runner
        // had. SIGHUP is ignored after the loop, which would undo it.
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_UNBLOCK, &all, nullptr);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP}) ::signal(s, SIG_DFL);
        if (o.hangup_ignored) ::signal(SIGHUP, SIG_IGN);
        if (!o.directory.empty() && chdir(o.directory.c_str()) != 0) _exit(126);
        // There is no search of PATH, so argv[0] must be a path. A failure shows as exit code 127,
        // or 126 for the directory; _exit keeps the child from flushing the parent's buffers
        // again.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held the write end, the pipe would never come to its end.
    if (o.stdout_to_pipe) {
        close(out_pipe[1]);
        pipe_ = out_pipe[0];
    }
}

Session::~Session() {
    // SIGKILL ends a stopped program too, and waitpid leaves no zombie. An exited one is already
    // reaped, and its pid may belong to another process.
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {master_, slave_, pipe_, out_file_})
        if (fd >= 0) close(fd);
    if (vt_) vterm_free(vt_);
}

const std::string& Session::piped() const {
    if (out_file_ >= 0) {
        piped_.clear();
        char buf[4096];
        ssize_t n = 0;
        // pread leaves the file offset alone: the program shares it, and moving it would change
        // where its next write lands.
        for (off_t at = 0; (n = pread(out_file_, buf, sizeof buf, at)) > 0; at += n)
            piped_.append(buf, static_cast<size_t>(n));
    }
    return piped_;
}

void Session::on_output(const char* bytes, size_t n, void* user) {
    auto* self = static_cast<Session*>(user);
    // dec_mode's own question is answered into replies_ and must not reach the program as input.
    if (self->capture_replies_) {
        self->replies_.append(bytes, n);
        return;
    }
    if (!self->answer_queries_) return;
    // the emulator's answer goes back to the program, as a terminal's does
    while (n > 0) {
        ssize_t w = write(self->master_, bytes, n);
        if (w <= 0) break;
        bytes += w;
        n -= static_cast<size_t>(w);
    }
}

int Session::on_termprop(int prop, const void* value, void* user) {
    auto* self = static_cast<Session*>(user);
    const auto* v = static_cast<const VTermValue*>(value);
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = v->number;
    if (prop == VTERM_PROP_CURSORBLINK) self->cursor_blink_ = v->boolean;
    return 1;
}

void Session::feed(const char* bytes, size_t n) {
    received_.append(bytes, n);
    vterm_input_write(vt_, bytes, n);
}

// Waits once, for at most `ms`, and takes at most one buffer from each source, so it can return
// early with more left to read. After hang_up poll passes over the negative descriptor.
void Session::pump(int ms) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {pipe_, POLLIN, 0}};
    int count = pipe_ >= 0 ? 2 : 1;
    if (poll(fds, count, ms) > 0) {
        char buf[4096];
        if (fds[0].revents & POLLIN) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0) feed(buf, static_cast<size_t>(n));
        }
        if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP))) {
            ssize_t n = read(pipe_, buf, sizeof buf);
            if (n > 0) {
                piped_.append(buf, static_cast<size_t>(n));
            } else {
                // An ended pipe left open would make each later poll return at once.
                close(pipe_);
                pipe_ = -1;
            }
        }
    }
    if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
}

bool Session::wait_for(const std::function<bool()>& done, int timeout_ms) {
    long end = now_ms() + timeout_ms;
    for (;;) {
        // The condition is tested before the clock, so a timeout of 0 still tests it once, without
        // pumping: wait_exit(0) reports only an exit already noticed.
        if (done()) return true;
        if (now_ms() >= end) return false;
        pump(10);
    }
}

bool Session::wait_for_text(const std::string& utf8, int timeout_ms) {
    return wait_for([&] { return screen_text().find(utf8) != std::string::npos; }, timeout_ms);
}

void Session::send(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0) perror("send");
}

// Reaches this one process, whereas a typed Ctrl-C goes to the terminal's foreground group.
void Session::signal(int sig) { kill(pid_, sig); }

void Session::resize(int rows, int columns) {
    pump(20);  // what was sent before belongs to the old size
    // The emulator changes first: TIOCSWINSZ raises SIGWINCH, and the redraw that may follow must
    // find the new size.
    vterm_set_size(vt_, rows, columns);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &ws);
}

// Gives the raw wait status, not the exit code, or -1 on timeout. The open slave means the master
// shows no end, so reading stops after 50 ms without output; output at 40 ms moves the end to
// about 90.
int Session::wait_exit(int timeout_ms) {
    if (!wait_for([&] { return exited_; }, timeout_ms)) return -1;
    // what the program wrote last is still in the pty
    long quiet_until = now_ms() + 50;
    while (now_ms() < quiet_until) {
        size_t before = received_.size() + piped_.size();
        pump(10);
        if (received_.size() + piped_.size() != before) quiet_until = now_ms() + 50;
    }
    return status_;
}

bool Session::wait_stopped(int timeout_ms) {
    bool stopped = false;
    wait_for(
        [&] {
            if (exited_) return true;
            int status = 0;
            // pump's waitpid lacks WUNTRACED and so never consumes a stop. An exit caught here is
            // recorded for wait_exit, and the result is then false.
            if (waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_) {
                if (WIFSTOPPED(status)) {
                    stopped = true;
                } else {
                    exited_ = true;
                    status_ = status;
                }
            }
            return stopped || exited_;
        },
        timeout_ms);
    return stopped;
}

void Session::hang_up() {
    pump(20);  // what was sent before the end
    if (master_ >= 0) close(master_);
    master_ = -1;
}

void Session::paste(const std::string& bytes) {
    // The marks leave through on_output, so they reach the program only if answer_queries is set.
    vterm_keyboard_start_paste(vt_);  // the mark goes out only in bracketed paste mode
    send(bytes);
    vterm_keyboard_end_paste(vt_);
}

void Session::emulator_writes(const std::string& bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
}

std::string Session::row(int r) const {
    VTermScreen* screen = vterm_obtain_screen(vt_);
    int rows = 0, columns = 0;
    vterm_get_size(vt_, &rows, &columns);
    return screen_row(screen, r - 1, columns);
}

std::string Session::screen_text() const {
    int rows = 0, columns = 0;
    vterm_get_size(vt_, &rows, &columns);
    std::string s;
    for (int r = 1; r <= rows; ++r) {
        if (r > 1) s += '\n';
        s += row(r);
    }
    return s;
}

int Session::cursor_row() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int Session::cursor_column() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

// Asks the emulator, not the program; the reply is in replies_ before vterm_input_write returns.
// For mode 25, ESC [?25;1$y means set; 3 is permanently set, and other values count as off.
bool Session::dec_mode(int mode) {
    capture_replies_ = true;
    replies_.clear();
    std::string ask = "\x1b[?" + std::to_string(mode) + "$p";
    vterm_input_write(vt_, ask.data(), ask.size());
    capture_replies_ = false;
    int m = 0, value = 0;
    if (std::sscanf(replies_.c_str(), "\x1b[?%d;%d$y", &m, &value) != 2 || m != mode)
        throw std::runtime_error("no DECRQM reply");
    return value == 1 || value == 3;
}

bool Session::autowrap() { return dec_mode(7); }
bool Session::cursor_visible() { return dec_mode(25); }
bool Session::bracketed_paste() { return dec_mode(2004); }

// Signal keys off is taken as the sign of a key read. Anything else that turns them off passes
// too, so wait for a known text first.
bool Session::wait_for_key_read(int timeout_ms) {
    return wait_for([&] { return !(settings().c_lflag & ISIG); }, timeout_ms);
}

termios Session::settings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

// Empty when equal. Flags are in octal: clearing ISIG (01) beside ECHO (010) gives "lflag 011 ->
// 010; ". Line speeds are not compared.
std::string settings_difference(const termios& a, const termios& b) {
    std::string d;
    auto flag = [&](const char* name, tcflag_t x, tcflag_t y) {
        if (x != y) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "%s %#lo -> %#lo; ", name, static_cast<unsigned long>(x),
                          static_cast<unsigned long>(y));
            d += buf;
        }
    };
    flag("iflag", a.c_iflag, b.c_iflag);
    flag("oflag", a.c_oflag, b.c_oflag);
    flag("cflag", a.c_cflag, b.c_cflag);
    flag("lflag", a.c_lflag, b.c_lflag);
    for (int i = 0; i < NCCS; ++i) {
        if (a.c_cc[i] != b.c_cc[i]) d += "c_cc[" + std::to_string(i) + "] differs; ";
    }
    return d;
}

void expect_given_back(Session& s) {
    EXPECT_EQ(settings_difference(s.initial_settings(), s.settings()), "");
    // These two modes live in the emulator, so the termios comparison cannot show them.
    EXPECT_TRUE(s.autowrap());
    EXPECT_TRUE(s.cursor_visible());
}

void expect_rows_match(const Session& s, int first, const std::vector<std::string>& patterns) {
    for (size_t i = 0; i < patterns.size(); ++i) {
        int r = first + static_cast<int>(i);
        EXPECT_TRUE(support::matches(s.row(r), patterns[i]))
            << "row " << r << ": \"" << s.row(r) << "\" does not match \"" << patterns[i] << "\"\n"
            << s.screen_text();
    }
}

// Draws the bytes on a fresh emulator with no program behind it; queries among them go unanswered.
// Element 0 is the row that Session::row calls 1.
std::vector<std::string> replayed_rows(const std::string& prefill, const std::string& bytes,
                                       int rows, int columns) {
    VTerm* vt = vterm_new(rows, columns);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, prefill.data(), prefill.size());
    vterm_input_write(vt, bytes.data(), bytes.size());
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) out.push_back(screen_row(screen, r, columns));
    vterm_free(vt);
    return out;
}

}  // namespace pty
