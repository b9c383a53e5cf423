// A simulated PC for the tests: screen, BIOS cursor, keyboard, handles 0 and
// 1, DOS version and memory answers, break checking, handlers, clock, disk,
// environment and fault injection. It implements plat:: (platform.h) and
// the frame's start-up checks (runtime.h) on plain memory; tests set it up,
// run a program body on it and read it back.
//
// Ending the program (plat::exit_program) throws sim::Exit, which sim::run
// catches, so a test gets control back after every end.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim_disk.h"
#include "platform/text_screen.h"
#include "runtime/runtime.h"

namespace sim {

struct Exit {
    uint8_t code;
};

// The PC's text screen (rows, columns, cells, the BIOS cursor), and what
// the tests count of it.
struct Screen : pcscreen::TextScreen {
    uint16_t cursor_shape = plat::CURSOR_UNDERLINE;
    uint8_t video_mode = 3;  // 3 = 80-column colour text; 1 = 40 columns; 4+ graphics
    uint8_t page = 0;        // active display page (a mode set makes it 0)
    int mode_sets = 0;       // calls of set_video_mode
    int bells = 0;
    int scrolls = 0;       // scroll_up calls
    int cell_runs = 0;     // put_cells calls
    int cursor_sets = 0;   // set_cursor calls
    int cursor_reads = 0;  // get_cursor calls that ask for the place
    int shape_sets = 0;    // set_cursor_shape calls

    uint8_t ch(int row, int column) const { return at(row, column).ch; }
    uint8_t attr(int row, int column) const { return at(row, column).attr; }
};

struct PC {
    Screen screen;

    // Handles 0 and 1: the console, or a byte buffer (redirected).
    bool stdin_redirected = false;
    bool stdout_redirected = false;
    std::string stdin_bytes;  // what a redirected standard input holds
    size_t stdin_pos = 0;
    std::string stdout_bytes;         // what reached a redirected standard output
    bool stdout_write_fails = false;  // writes to handle 1 are refused
    // Device information words that a test forces for handles 0 and 1 (0:
    // the console, 0x80D3, or a file, 0x0002, as redirected says); e.g.
    // 0x8084 for a character device other than the console.
    uint16_t stdin_device = 0;
    uint16_t stdout_device = 0;

    // Keyboard: each entry scan << 8 | character, as INT 16h gives them.
    std::deque<uint16_t> keys;
    bool enhanced_keyboard = true;
    int keyboard_flushes = 0;
    int key_waits = 0;  // keys awaited (wait_key, read_key)
    int pauses = 0;     // pause_ticks calls
    // Called when a key is awaited and none is queued; it may queue some.
    // Without one, or when it queues nothing, the wait ends the run with
    // sim::Exit{0xEE} (a test that forgot a key must not hang).
    std::function<void()> on_key_wait;

    // DOS
    uint16_t version = 0x0500;
    bool stack_fits = true;       // place_stack
    bool body_stack_fits = true;  // the frame's start-up checks: rt::body_stack_ok ...
    bool fp_ready = true;         // ... and rt::floating_point_ready
    // Answers of the two resizes at start-up: first the request for all
    // memory, then the request for the largest size.
    uint16_t grow_all_error = 8;  // ERR_NOT_ENOUGH_MEMORY, as DOS answers
    uint16_t largest = 0x8000;
    uint16_t grow_largest_error = 0;
    std::vector<uint16_t> resize_requests;
    // Answers of the resizes after those two, in order; when none is queued
    // the block grows up to `largest` and a larger request is refused with
    // ERR_NOT_ENOUGH_MEMORY.
    std::deque<uint16_t> resize_errors;
    uint16_t in_use = 0x0F00;  // paragraphs_in_use
    uint8_t break_check = 1;   // the platform's setting
    int break_check_reads = 0;
    int break_check_sets = 0;
    bool handlers_taken = false;               // the frame's handlers are in place
    plat::TrapHandler trap_handler = nullptr;  // the one they were taken over with
    int handler_takeovers = 0;
    int handler_givebacks = 0;
    bool machine_set_up = false;

    // Clock, always on a valid date (the passing of midnight counts on it)
    uint16_t year = 1994;
    uint8_t month = 3, day = 15;
    // After this many get_date calls the clock passes midnight to the next
    // day (0 = never).
    int midnight_after_reads = 0;
    int date_reads = 0;
    bool refuse_set_date = false;        // the platform refuses every date
    std::vector<std::string> dates_set;  // "YYYY-MM-DD", in order

    // Display bits of the BIOS equipment word (2: 80-column colour).
    uint8_t equipment = 2;

    // Running another program (exec_program): each call as it came, and the
    // test's stand-in for the program, which may change the machine (draw,
    // move the cursor, set a mode) and answers the DOS error code of the
    // start (0: it ran). Without one every start succeeds.
    struct Exec {
        std::string path;
        std::string tail;         // count byte, characters, CR
        std::string environment;  // the block handed to the program
    };
    std::vector<Exec> execs;
    std::function<uint16_t(const Exec&)> on_exec;
    // What child_exit_code answers (the stand-in may set it): exit code in
    // the low byte, how the program ended in the high byte.
    uint16_t child_exit = 0;

    // The characters of the program's command tail (" AUTO"), without the
    // count and the CR that command_tail adds.
    std::string command_tail;
    std::string command_tail_bytes;  // built from `command_tail` when asked

    // The services that change the machine's settings, in order: "break=0",
    // "take_over_handlers", "give_back_handlers", "resize(3840)",
    // "shape(2000)", "mode(3)", "page(1)", "equipment(2)", "fp", "exec".
    std::vector<std::string> log;

    // What program_file answers ("" when the platform cannot tell).
    std::string program_file;

    // Environment: NAME=value strings.
    std::vector<std::string> environment;
    std::string environment_block;  // built from `environment` at run

    Disk disk;

    // Fault injection: the N-th fallible platform call (counted from 1, over
    // every service that answers an error) fails with `fault_error`.
    long fail_call = 0;
    uint16_t fault_error = 31;
    long fallible_calls = 0;
    // Every platform call that can fail, in order, e.g. "free_space(3)".
    std::vector<std::string> calls;

    // Outcome
    bool exited = false;
    uint8_t exit_code = 0;
};

// The one simulated PC; reset() gives a fresh 25 x 80 one.
PC& pc();
void reset(int rows = 25, int columns = 80);

// Run a program on the simulated PC; answers its exit code.
uint8_t run(const rt::Program& program);
// Run a program of the plain frame (rt::run_plain_program).
uint8_t run_plain(const rt::Program& program);
// Run a body given as a function, with the module name "TEST    ".
uint8_t run(void (*body)(), const char* module_name = "TEST    ");
// Run any callable as a body that ends in order when it returns.
uint8_t run_body(std::function<void()> body, const char* module_name = "TEST    ",
                 bool floating_point = false);

// A row of the screen as text, 1-based, trailing blanks removed.
std::string row(int row);
// All rows joined with '\n', trailing empty rows removed.
std::string screen_text();

// The processor traps in the running program (a divide error, an overflow
// trap; plat::TRAP_DIVIDE, ...) at `location`: the handler the frame took
// the handlers over with gets it, as on a PC. After a divide error that it
// returns from, the program ends with 255, as the platform ends it. A trap
// while the frame's handlers are not in place is a fault of the test.
void trap(uint8_t kind, uint32_t location, bool in_program_code);

// Used by the sim's services: counts a fallible call, logs it, and answers
// the injected error when this is the call to fail (0 otherwise).
uint16_t fault(const std::string& description);

}  // namespace sim
