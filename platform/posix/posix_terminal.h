// What the files of the Linux terminal share: its one state, and the calls
// each part makes of the others. Only those files include it.
//
// The parts, a file each:
//   posix_draw.cpp      the drawing: the display memory brought onto the
//                       terminal with ANSI sequences, only what changed
//   posix_display.cpp   the BIOS display services on the display memory
//   posix_tty.cpp       the terminal itself: finding it, its settings,
//                       writing to it, giving it back and taking it back
//   posix_signals.cpp   the signals: what ends, stops or traps the program
//   posix_keyboard.cpp  the keyboard: the byte pump into the key decoder,
//                       the cursor query, the BIOS keyboard services
//   posix_console.cpp   the console handles: which of handles 0 to 2 are
//                       the console, the console device, redirected output
//   posix_input.cpp     the reads of a redirected standard input
//   posix_start.cpp     the platform's start and end
// The screen parts (the text screen of platform/text_screen.h, the drawing
// and the display services) touch the terminal only through write_all,
// terminal_size and the busy section below; another console (a Windows
// one, say) takes them as they are and replaces the others.
//
// Everything a signal handler touches lives in fixed storage, so that the
// handlers can give the terminal back at any moment.
#pragma once
#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <termios.h>
#include <time.h>

#include "platform/posix/posix_keys.h"
#include "platform/posix/posix_text.h"
#include "platform/text_screen.h"

namespace posix_host {

using pcscreen::Cell;
using pcscreen::MAX_COLUMNS;
using pcscreen::MAX_ROWS;

constexpr uint8_t NORMAL = pcscreen::NORMAL;  // light grey on black: the terminal's own colours
constexpr uint16_t START_SHAPE = 0x0607;
constexpr int MAX_TYPED_BREAKS = 8;

// The bytes read from the terminal before they were asked for, oldest
// first: a ring of fixed size, so that the state needs no construction at
// start. A burst larger than it stays in the terminal until there is room.
class ByteQueue {
public:
    static constexpr size_t CAPACITY = 1 << 16;
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    size_t room() const { return CAPACITY - count_; }
    uint8_t front() const { return bytes_[head_]; }
    void pop_front() {
        head_ = (head_ + 1) % CAPACITY;
        --count_;
    }
    void clear() { head_ = count_ = 0; }
    // As many of the n bytes as there is room for, at the end.
    void append(const uint8_t* b, size_t n) {
        for (size_t i = 0; i < n && count_ < CAPACITY; ++i)
            bytes_[(head_ + count_++) % CAPACITY] = b[i];
    }
    // One byte before the one at `at` (at the end when `at` is the size).
    void insert(size_t at, uint8_t byte) {
        if (count_ == CAPACITY) return;
        if (at > count_) at = count_;
        for (size_t i = count_; i > at; --i)
            bytes_[(head_ + i) % CAPACITY] = bytes_[(head_ + i - 1) % CAPACITY];
        bytes_[(head_ + at) % CAPACITY] = byte;
        ++count_;
    }

private:
    uint8_t bytes_[CAPACITY] = {};
    size_t head_ = 0, count_ = 0;
};

// The terminal's settings now: as they were, quiet, or reading keys.
enum : sig_atomic_t { AS_SAVED, QUIET, READING_KEYS };

// Every field starts at zero, so that the state takes no room in the
// program (it is in .bss, not in .data); the few whose start is another
// value get it first thing in start() (posix_start.cpp), where the values
// are named.
struct Terminal {
    // ---- the terminal (posix_tty.cpp), found at start ----
    bool screen = false;  // a terminal is the screen: standard output's, or standard input's
    int term_fd = 0;      // where the screen's bytes go (1 when standard output is the screen)
    int term_rows = 0, term_columns = 0;
    int in_fd = 0;    // the terminal's input side: keys and replies (-1: none)
    termios saved{};  // the terminal's settings at start
    bool have_saved = false;
    bool newline_returns = false;  // the terminal's output turns LF into CR LF
    volatile sig_atomic_t tty_mode = AS_SAVED;
    // The terminal was asked to mark pastes (bracketed paste mode), from the
    // first key wait after it was taken until it is given back.
    volatile sig_atomic_t paste_marks = 0;

    // ---- the PC's screen (posix_display.cpp): display memory, BIOS cursor ----
    pcscreen::TextScreen display{.rows = 0, .columns = 0};  // its size is found at start
    uint16_t shape = 0;
    uint8_t mode = 0;
    // The BIOS cursor is where the terminal's cursor stands; until then it
    // is a guess (forget_cursor), and nothing moves the terminal's cursor
    // there.
    bool cursor_known = false;

    // ---- the drawing (posix_draw.cpp): what the terminal is known to show ----
    Cell shown[pcscreen::MAX_ROWS * pcscreen::MAX_COLUMNS] = {};
    int at_row = 0, at_column = 0;  // its cursor (-1: not known)
    int pen = 0;                    // attribute of its pen (-1: not known)
    bool cursor_hidden = false;
    int cursor_style = 0;  // the DECSCUSR style last sent; 0: the terminal's own
    bool autowrap_off = false;
    char out_buf[1 << 16] = {};
    size_t out_len = 0;
    // Standard output is a pipe or a socket and some of it went out: the
    // terminal may show it (zovez | tee log) wherever its cursor stood, so
    // nothing it shows is known any more. What the display memory gets from
    // the BIOS cursor of that moment on (the echo of a line typed) is drawn
    // at the terminal's cursor, with relative moves on its row alone, and
    // taken away before more of the output goes.
    bool beside_stream = false;
    bool echo_unanchored = false;  // the anchor is taken again at the next drawing
    int echo_from = 0;             // the memory's cell (row * columns + column) at the anchor
    int echo_column = 0;           // the terminal's column there (-1: not asked yet)
    int echo_at = 0;               // the terminal's cursor, in cells behind the anchor
    int echo_end = 0;              // the cells behind the anchor that were drawn

    // ---- signals (posix_signals.cpp) ----
    // Set while the drawing or the output buffer are being changed; a signal
    // that ends the program waits until they are whole again.
    volatile sig_atomic_t busy = 0;
    volatile sig_atomic_t pending_signal = 0;
    volatile sig_atomic_t output_cut = 0;  // a write was abandoned part way
    // Every handler is set once, at start; what the frame takes over and
    // gives back (the break key, the divide error) is a flag the handlers
    // look at.
    volatile sig_atomic_t handlers_taken = 0;
    // Another program has the terminal: Ctrl-Z stops this one along with it.
    volatile sig_atomic_t handed_over = 0;
    // Ctrl-C keys that came as signals, each with the bytes that were
    // waiting in the terminal then.
    volatile sig_atomic_t typed_breaks = 0;
    volatile int typed_before_break[MAX_TYPED_BREAKS] = {};
    // The terminal's size changed (SIGWINCH) and was not drawn at yet.
    volatile sig_atomic_t resized = 0;

    // ---- keyboard (posix_keyboard.cpp) ----
    ByteQueue keys;  // bytes read from the terminal before they were asked for
    KeyDecoder decoder;
    timespec last_fed{};  // when the decoder took its last byte
    int second_code = 0;  // the scan code that wait_key answers next (-1: none)

    // ---- console handles (posix_console.cpp) ----
    uint16_t break_check = 0;
    bool console_in = false;     // handle 0 is the console input
    bool console_out[3] = {};    // handle 0, 1 or 2 is the console output
    char stream_buf[4096] = {};  // the bytes of handle 1 when it is not the screen
    size_t stream_len = 0;
    bool input_after_cr = false;  // redirected input: the last byte was a CR
    InputDecoder input_utf8;      // redirected input under a UTF-8 locale (posix_input.cpp)
    uint8_t line[130] = {};       // a line typed at the console device
    uint16_t line_length = 0, line_pos = 0;
    // A plain terminal (TERM=dumb) that is standard input and standard
    // output and echoes the lines it gives: the line last read from it is
    // on its screen already, so the copy of it that the program writes to
    // its output (for a log, as with any redirected input) is left out once
    // (posix_input.cpp notes the line, put_stream leaves its copy out).
    bool lines_echoed = false;
    uint8_t echoed[256] = {};
    uint16_t echoed_length = 0;    // bytes of the line noted
    bool echoed_too_long = false;  // more than `echoed` holds: never left out
    bool echoed_ended = false;     // the line has ended: its copy is awaited
    uint16_t echoed_met = 0;       // bytes of the copy met so far, its CR LF included
};

// Constant-initialised to zero: nothing of it is built or cleared at start,
// and the program's file holds none of it.
extern constinit Terminal term;

// ---- posix_tty.cpp ---------------------------------------------------------
// Writes all of it unless a signal that ends the program cuts it short
// (output_cut is set then) or nothing more can be written.
void write_all(int fd, const char* p, size_t n);
// The terminal's size in rows and columns; false when it tells none.
bool terminal_size(int* rows, int* columns);
bool same_terminal(int a, int b);
void set_tty_mode(sig_atomic_t mode, int vmin);
sig_atomic_t running_mode();  // the settings between keyboard reads
void enter_raw(int vmin);
void leave_raw();
// Everything the program changed on the terminal goes back, the cells it
// drew excepted.
void give_back_terminal();
// After a write that a signal cut short, or a signal inside the drawing.
void recover_from_cut();

// ---- posix_draw.cpp --------------------------------------------------------
void send();  // the output buffer to the terminal
void put(char c);
void put(const char* s);
void put_number(int n);
void set_pen(uint8_t attr);
void forget_shown();  // nothing the terminal shows is taken as known
// Brings the terminal in line with the display memory; with place_cursor
// also its cursor with the BIOS cursor and its shape.
void draw(bool place_cursor);
void flush();              // draw(true), then send()
void show_cursor_shape();  // the shape while a key is awaited
// Around each write of standard output when it is not the screen (with
// the caller busy): before it the terminal is brought up to date, or the
// echo drawn beside the output is taken away; after it the echo's anchor
// is where the output ended.
void before_stream();
void after_stream();
// What the terminal does besides the display memory: the bell, and the
// scrolls it can do itself.
extern const pcscreen::ScreenEvents SCREEN_EVENTS;

// ---- posix_signals.cpp -----------------------------------------------------
void enter_busy();
void leave_busy();  // a signal that came meanwhile is acted on here
void install_handlers();
// Ctrl-Z read as a byte: the program stops as on SIGTSTP, the terminal
// given back meanwhile and taken again after; nothing when the program was
// started with SIGTSTP ignored.
void stop_as_typed();
// The terminal is gone (its input ended): it is given back as far as it
// can be, and the program dies of SIGHUP, even one it was started with
// ignored.
[[noreturn]] void hang_up();

// ---- posix_display.cpp -----------------------------------------------------
// The BIOS cursor is not known (at start, after another program had the
// terminal): a guess until it is needed, and while the terminal cannot tell.
void forget_cursor();
// A service needs the cursor's place: the terminal is asked for it once
// when it is not known (only when standard input is that terminal); without
// an answer the guess stays.
void cursor_needed();

// ---- posix_keyboard.cpp ----------------------------------------------------
// The character of the next key with one; -1 at the end of the input.
int keyboard_byte();
// The cursor's place as the terminal reports it (CSI 6n), 0-based; false
// without asking when standard input is not the screen's terminal, whose
// answer would go to whatever program reads standard input.
bool ask_cursor(int* row, int* column);

// ---- posix_console.cpp -----------------------------------------------------
void find_console_handles(bool tty0, bool tty1);
void send_stream();  // the bytes of redirected standard output
// A byte read from a plain terminal that echoes its lines (lines_echoed).
void note_echoed(uint8_t byte);
void flush_all();  // the screen brought up to date, then send_stream()
// A read of handle 0, 1 or 2 when it is not the console (posix_input.cpp):
// it waits for the bytes, whatever O_NONBLOCK another program left on the
// handle. Standard input gives its Linux line ends as DOS ones, its UTF-8 as
// code page 437 under a UTF-8 locale, and the break key (3) when Ctrl-C
// came while it was awaited.
void read_redirected(uint16_t handle, uint8_t* bytes, uint16_t count, uint16_t* done,
                     uint16_t* error);

}  // namespace posix_host
