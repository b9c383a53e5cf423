// The simulated PC: every platform service except the disk's, on plain
// memory that the tests set up and read back.
#include "platform/sim/sim.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "platform/host_console.h"
#include "platform/platform.h"
#include "runtime/calendar.h"

namespace sim {

namespace {

// The whole machine is this one object, so the services, the disk code and the tests all work on
// the same state. The helpers in this namespace use it directly, without the set-up on first use
// that pc() does.
PC the_pc;
bool the_pc_ready = false;

// The second code of an extended key, which the next wait_key answers.
std::optional<uint8_t> pending_second_code;
// How many memory resizes the current run has asked for.
int resize_count = 0;

void fill(Screen& s) { pcscreen::clear(s, pcscreen::NORMAL); }

// The bell is counted; scrolls the screen does by itself are not.
const pcscreen::ScreenEvents SCREEN_EVENTS = {[] { ++the_pc.screen.bells; }, nullptr};

void teletype(uint8_t b) { pcscreen::teletype(the_pc.screen, b, SCREEN_EVENTS); }

// Waits for a key of the queue: the test's on_key_wait may queue some; a
// wait that nothing answers ends the run.
uint16_t next_key() {
    PC& p = the_pc;
    ++p.key_waits;
    // The hook runs at most once for each wait, and the queue is looked at again afterwards, so a
    // hook that queues nothing falls through to the throw instead of looping.
    if (p.keys.empty() && p.on_key_wait) p.on_key_wait();
    if (p.keys.empty()) throw Exit{0xEE};
    uint16_t key = p.keys.front();
    p.keys.pop_front();
    return key;
}

// Where the simulated code addresses are measured from.
void code_reference() {}

}  // namespace

// The first use sets the machine up, so a test that never calls reset() still gets the 25 x 80 PC.
// reset() must not call this function before it has set the_pc_ready, or the two would call each
// other without end.
PC& pc() {
    if (!the_pc_ready) reset();
    return the_pc;
}

void reset(int rows, int columns) {
    the_pc_ready = true;
    // Assigning a new PC drops the counters, the log, the hooks and the disk contents in one go.
    // The object stays where it is, so a reference from pc() still holds, but one to an element
    // inside its containers does not.
    the_pc = PC{};
    the_pc.screen.rows = rows;
    the_pc.screen.columns = columns;
    the_pc.screen.video_mode = columns <= 40 ? 1 : 3;
    fill(the_pc.screen);
    pending_second_code.reset();
    resize_count = 0;
}

// Only the outcome, a half-read key and the resize count start afresh here. Screen, disk, queued
// keys, log and the other counters carry over, so a test can prepare them beforehand or run
// several programs on one machine. If the run-time returns without a sim::Exit, `exited` stays
// false and the answer is 0.
uint8_t run(const rt::Program& program) {
    PC& p = pc();
    p.exited = false;
    p.exit_code = 0;
    pending_second_code.reset();
    resize_count = 0;
    try {
        rt::run_program(program);
    } catch (const Exit& e) {
        // exit_program has stored these already, but next_key throws its sim::Exit directly, so
        // they are set here for both ways of ending.
        p.exited = true;
        p.exit_code = e.code;
    }
    return p.exit_code;
}

uint8_t run_plain(const rt::Program& program) {
    PC& p = pc();
    p.exited = false;
    p.exit_code = 0;
    try {
        rt::run_plain_program(program);
    } catch (const Exit& e) {
        p.exited = true;
        p.exit_code = e.code;
    }
    return p.exit_code;
}

uint8_t run(void (*body)(), const char* module_name) {
    static rt::Program program;
    // Assigned on each call and not given as an initialiser, which for a static would run once and
    // keep the first test's body for good.
    program = rt::Program{module_name, body, false};
    return run(program);
}

namespace {
// A program's body is a plain function, which cannot carry captured variables. The callable
// therefore waits here, and a lambda without captures calls it.
std::function<void()> the_body;
}  // namespace

uint8_t run_body(std::function<void()> body, const char* module_name, bool floating_point) {
    the_body = std::move(body);
    static rt::Program program;
    program = rt::Program{module_name,
                          [] {
                              the_body();
                              // Reached when the body returns by itself. A body that ends the
                              // program earlier leaves by the sim::Exit throw and skips this.
                              rt::end_program();
                          },
                          floating_point};
    return run(program);
}

std::string row(int r) {
    const Screen& s = pc().screen;
    if (r < 1 || r > s.rows) return std::string();
    std::string text;
    for (int c = 0; c < s.columns; ++c) text += static_cast<char>(s.ch(r - 1, c));
    // Only blanks count as trailing: "AB" and 78 blanks give "AB", while a zero byte in a cell
    // stays in the text. A row of blanks alone gives npos and so the empty string.
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string screen_text() {
    const Screen& s = pc().screen;
    std::vector<std::string> rows;
    // Empty rows above the last used one are kept, so line n of the text is row n of the screen:
    // "A" on row 1 and "B" on row 3 give "A", an empty line, "B".
    for (int r = 1; r <= s.rows; ++r) rows.push_back(row(r));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i) text += '\n';
        text += rows[i];
    }
    return text;
}

void trap(uint8_t kind, uint32_t location, bool in_program_code) {
    PC& p = pc();
    if (!p.handlers_taken || !p.trap_handler)
        throw std::logic_error("trap: the frame's handlers are not in place");
    p.trap_handler(kind, location, in_program_code);
    // Other kinds of trap return to the caller when the handler does. After a divide error
    // exit_program throws, so nothing that follows trap() in the test's body runs. The handlers go
    // back first, as the log then shows.
    if (kind == plat::TRAP_DIVIDE) {
        plat::give_back_handlers();
        plat::exit_program(255);
    }
}

// The count starts at 1 and runs on from one program to the next until reset(), so fail_call 3
// makes the third call since then fail and the fourth works again. The call is recorded even when
// it fails. Callers take any answer but 0 as the error, so fault_error must not be 0.
uint16_t fault(const std::string& description) {
    PC& p = pc();
    ++p.fallible_calls;
    p.calls.push_back(description);
    return p.fail_call != 0 && p.fallible_calls == p.fail_call ? p.fault_error : 0;
}

}  // namespace sim

// The frame's start-up checks, made to fail as the test says (in place of
// the run-time's own, which always pass).
namespace rt {

bool body_stack_ok() {
    if (sim::fault("body_stack_ok()")) return false;
    return sim::pc().body_stack_fits;
}

bool floating_point_ready() {
    // Logged before the fault is asked for, so the log shows that the check was made even when it
    // fails.
    sim::pc().log.push_back("fp");
    if (sim::fault("floating_point_ready()")) return false;
    return sim::pc().fp_ready;
}

}  // namespace rt

namespace plat {

using sim::fault;

bool console_io(uint16_t handle, bool write, void* buffer, uint16_t count, uint16_t* done,
                uint16_t* error) {
    // False means that the handle is not one of the five standard ones, and sends read_file and
    // write_file on to the disk's handles. True means that the call was dealt with here, and its
    // result, good or bad, is in *done and *error.
    if (handle > 4) return false;
    sim::PC& p = sim::pc();
    *done = 0;
    *error = 0;
    if (write) {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        if (handle == 1 || handle == 2) {
            if (uint16_t e = fault("write_file(" + std::to_string(handle) + ")")) {
                *error = e;
                return true;
            }
            // Only handle 1 can be redirected. Handle 2 goes to the screen even then, so a test
            // can tell error messages from output.
            if (handle == 1 && p.stdout_redirected) {
                if (p.stdout_write_fails) {
                    *error = plat::ERR_ACCESS_DENIED;
                    return true;
                }
                p.stdout_bytes.append(reinterpret_cast<const char*>(bytes), count);
            } else {
                for (uint16_t i = 0; i < count; ++i) sim::teletype(bytes[i]);
            }
        }
        *done = count;  // auxiliary and printer take everything
        return true;
    }
    if (handle != 0) return true;  // nothing to read from the others
    if (uint16_t e = fault("read_file(0)")) {
        *error = e;
        return true;
    }
    auto* bytes = static_cast<uint8_t*>(buffer);
    if (p.stdin_redirected) {
        // The inner min keeps the subtraction from wrapping when the position is past the end.
        // With 10 bytes held and a count of 5, position 8 gives 2 bytes and position 12 gives
        // none, which the caller sees as the end of the file.
        size_t n = std::min<size_t>(
            count, p.stdin_bytes.size() - std::min(p.stdin_pos, p.stdin_bytes.size()));
        for (size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<uint8_t>(p.stdin_bytes[p.stdin_pos + i]);
        p.stdin_pos += n;
        *done = static_cast<uint16_t>(n);
        return true;
    }
    // The console: one character a key, up to the end of a line.
    uint16_t n = 0;
    // The carriage return is stored and counted too: "AB" and Enter give 3 bytes. If the keys run
    // out before Enter or a full buffer, next_key ends the run.
    while (n < count) {
        uint8_t ch = static_cast<uint8_t>(sim::next_key() & 0xFF);
        bytes[n++] = ch;
        if (ch == 13) break;
    }
    *done = n;
    return true;
}

uint16_t dos_version() { return sim::pc().version; }

bool place_stack() {
    if (fault("place_stack()")) return false;
    return sim::pc().stack_fits;
}

uint16_t resize_memory(uint16_t paragraphs, uint16_t* largest) {
    sim::PC& p = sim::pc();
    p.resize_requests.push_back(paragraphs);
    p.log.push_back("resize(" + std::to_string(paragraphs) + ")");
    if (uint16_t e = fault("resize_memory(" + std::to_string(paragraphs) + ")")) return e;
    // Counted after the fault check, so an injected refusal is recorded but does not use up one of
    // the two start-up answers. With the default settings the first request gets error 8 and
    // 0x8000 as the largest size, the second is granted, and later ones are granted up to 0x8000.
    int request = ++sim::resize_count;
    uint16_t error = 0;
    if (request == 1) {
        error = p.grow_all_error;
    } else if (request == 2) {
        error = p.grow_largest_error;
    } else if (!p.resize_errors.empty()) {
        // A queued answer goes before the size check, so a queued 0 grants a request of any size.
        error = p.resize_errors.front();
        p.resize_errors.pop_front();
    } else if (paragraphs > p.largest) {
        error = ERR_NOT_ENOUGH_MEMORY;
    }
    if (error == ERR_NOT_ENOUGH_MEMORY && largest) *largest = p.largest;
    return error;
}

void machine_setup(bool* enhanced_keyboard) {
    sim::PC& p = sim::pc();
    p.machine_set_up = true;
    *enhanced_keyboard = p.enhanced_keyboard;
}

void take_over_handlers(TrapHandler on_trap) {
    sim::PC& p = sim::pc();
    p.handlers_taken = true;
    p.trap_handler = on_trap;
    ++p.handler_takeovers;
    p.log.push_back("take_over_handlers");
}

void give_back_handlers() {
    sim::PC& p = sim::pc();
    p.handlers_taken = false;
    ++p.handler_givebacks;
    p.log.push_back("give_back_handlers");
}

uint16_t device_info(uint16_t handle, uint16_t* info) {
    sim::PC& p = sim::pc();
    if (uint16_t e = fault("device_info(" + std::to_string(handle) + ")")) return e;
    constexpr uint16_t CONSOLE = 0x80D3, A_FILE_ON_C = 0x0002;
    if (handle == 0) {
        *info = p.stdin_device ? p.stdin_device : p.stdin_redirected ? A_FILE_ON_C : CONSOLE;
    } else if (handle == 1) {
        *info = p.stdout_device ? p.stdout_device : p.stdout_redirected ? A_FILE_ON_C : CONSOLE;
    } else if (handle <= 4) {
        *info = CONSOLE;
    } else {
        // Handles from 5 on are places in the disk's table, 5 being index 0. The word for a file
        // holds its drive number in the low six bits, 2 for C, and has bit 7 clear, which tells a
        // file from a device.
        size_t index = handle - 5u;
        if (index >= p.disk.handles.size() || !p.disk.handles[index].open)
            return ERR_INVALID_HANDLE;
        int drive = p.disk.handles[index].drive;
        *info = static_cast<uint16_t>((drive >= 'A' ? drive - 'A' : drive) & 0x3F);
    }
    return ERR_NONE;
}

uint8_t get_break_check() {
    ++sim::pc().break_check_reads;
    return sim::pc().break_check;
}

void set_break_check(uint8_t on) {
    ++sim::pc().break_check_sets;
    sim::pc().break_check = on;
    sim::pc().log.push_back("break=" + std::to_string(on));
}

void direct_out(uint8_t byte) {
    sim::PC& p = sim::pc();
    // This output asks for no fault and ignores stdout_write_fails, so it cannot fail.
    if (p.stdout_redirected) {
        p.stdout_bytes.push_back(static_cast<char>(byte));
    } else {
        sim::teletype(byte);
    }
}

void flush_keyboard() {
    sim::PC& p = sim::pc();
    p.keys.clear();
    // Without this, a flush between the two halves of an extended key would leave the next
    // wait_key a scan code without its first half.
    sim::pending_second_code.reset();
    ++p.keyboard_flushes;
}

uint8_t wait_key() {
    if (sim::pending_second_code) {
        uint8_t code = *sim::pending_second_code;
        sim::pending_second_code.reset();
        return code;
    }
    uint16_t key = sim::next_key();
    uint8_t ch = static_cast<uint8_t>(key & 0xFF);
    // An extended key takes two calls: for 0x3B00 the first answers 0 and the second 0x3B. The key
    // is taken from the queue once, so key_waits goes up by one for the pair.
    if (ch == 0 || ch == 0xE0) {
        sim::pending_second_code = static_cast<uint8_t>(key >> 8);
        return 0;
    }
    return ch;
}

void pause_ticks(uint16_t) { ++sim::pc().pauses; }

// The end of a run: sim::Exit, thrown through the run-time back to sim::run.
// That is why the native run-time, and the libraries and bodies the tests
// link with it, are built with exceptions, unlike the DOS ones: none of their
// code throws or catches, but this throw unwinds through their frames. (The
// Linux platform ends with _exit and is built without them.)
void exit_program(uint8_t code) {
    sim::PC& p = sim::pc();
    p.exited = true;
    p.exit_code = code;
    throw sim::Exit{code};
}

uint32_t code_location(const void* code_address) {
    // A fixed value per place: its distance from a reference point of this
    // build, folded into a segment and an offset.
    uintptr_t distance = reinterpret_cast<uintptr_t>(code_address) -
                         reinterpret_cast<uintptr_t>(&sim::code_reference);
    // A distance of 0x12345 gives offset 0x2345 and segment 0x1001, so the answer is 0x10012345.
    // The segment stays within 0x1000 to 0x1FFF.
    uint16_t offset = static_cast<uint16_t>(distance & 0xFFFF);
    uint16_t segment = static_cast<uint16_t>(0x1000 + ((distance >> 16) & 0x0FFF));
    return static_cast<uint32_t>(segment) << 16 | offset;
}

void get_video_state(uint8_t* mode, uint8_t* columns, uint8_t* page) {
    const sim::Screen& s = sim::pc().screen;
    *mode = s.video_mode;
    *columns = static_cast<uint8_t>(s.columns);
    *page = s.page;
}

uint8_t get_rows() { return static_cast<uint8_t>(sim::pc().screen.rows); }

void set_video_mode(uint8_t mode) {
    sim::Screen& s = sim::pc().screen;
    ++s.mode_sets;
    sim::pc().log.push_back("mode(" + std::to_string(mode) + ")");
    s.video_mode = mode;
    s.page = 0;
    // The modes of 40 columns: text 0 and 1, graphics 4, 5 and 0Dh.
    bool forty = mode == 0 || mode == 1 || mode == 4 || mode == 5 || mode == 0x0D;
    // Any mode not listed gets 80 columns, and the size goes to 25 rows whatever it was before.
    s.columns = forty ? 40 : 80;
    s.rows = 25;
    sim::fill(s);
    s.cursor_row = 0;
    s.cursor_column = 0;
    s.cursor_shape = mode == 7 ? plat::CURSOR_UNDERLINE_MONO : plat::CURSOR_UNDERLINE;
}

void get_cursor(uint8_t, uint8_t* row, uint8_t* column, uint16_t* shape) {
    sim::Screen& s = sim::pc().screen;
    // A null row asks for the shape alone and is not counted as a reading of the place. When row
    // is given, column must be given too.
    if (row) {
        ++s.cursor_reads;
        *row = static_cast<uint8_t>(s.cursor_row);
        *column = static_cast<uint8_t>(s.cursor_column);
    }
    *shape = s.cursor_shape;
}

void set_cursor(uint8_t, uint8_t row, uint8_t column) {
    sim::Screen& s = sim::pc().screen;
    ++s.cursor_sets;
    s.cursor_row = row;
    s.cursor_column = column;
}

void set_cursor_shape(uint16_t shape) {
    sim::Screen& s = sim::pc().screen;
    ++s.shape_sets;
    s.cursor_shape = shape;
    char text[16];
    snprintf(text, sizeof text, "shape(%04X)", shape);
    sim::pc().log.push_back(text);
}

void scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
               uint8_t right) {
    sim::Screen& s = sim::pc().screen;
    ++s.scrolls;
    pcscreen::scroll_up(s, lines, attr, top, left, bottom, right, sim::SCREEN_EVENTS);
}

void put_cells(uint8_t row, uint8_t column, const uint8_t* chars, uint16_t count, uint8_t attr) {
    sim::Screen& s = sim::pc().screen;
    ++s.cell_runs;
    // A run may end exactly at the edge, such as column 70 with 10 cells on 80 columns. One cell
    // more is a mistake of the caller: sim::run catches only sim::Exit, so the logic_error reaches
    // the test.
    if (row >= s.rows || column + count > s.columns)
        throw std::logic_error("put_cells: the run passes the end of its row");
    pcscreen::put_cells(s, row, column, chars, count, attr);
}

// Looking does not call on_key_wait, so a program that polls sees only keys that are queued
// already.
bool key_ready(bool) { return !sim::pc().keys.empty(); }

uint16_t read_key(bool enhanced) {
    uint16_t key = sim::next_key();
    // The plain service does not know the separate cursor block (E0h with a
    // scan code; E0h alone is a character typed with Alt and the keypad).
    if (!enhanced && (key & 0xFF) == 0xE0 && (key >> 8) != 0)
        key = static_cast<uint16_t>(key & 0xFF00);
    return key;
}

void get_date(uint16_t* year, uint8_t* month, uint8_t* day) {
    sim::PC& p = sim::pc();
    *year = p.year;
    *month = p.month;
    *day = p.day;
    // After the N-th reading the clock passes midnight.
    if (++p.date_reads == p.midnight_after_reads) {
        // The reading that reaches the count still gets the old date, since the values were handed
        // out before this. The next one sees the new day: 1994-12-31 becomes 1995-01-01.
        if (++p.day > rt::days_in_month(p.year, p.month)) {
            p.day = 1;
            if (++p.month > 12) {
                p.month = 1;
                ++p.year;
            }
        }
    }
}

bool set_date(uint16_t year, uint8_t month, uint8_t day) {
    sim::PC& p = sim::pc();
    char text[16];
    snprintf(text, sizeof text, "%04u-%02u-%02u", year, month, day);
    if (fault(std::string("set_date(") + text + ")")) return false;
    if (p.refuse_set_date) return false;
    // The month must be known to be 1 to 12 before days_in_month is asked. A refused date leaves
    // the clock and dates_set as they were.
    if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
    if (day > rt::days_in_month(year, month)) return false;
    p.year = year;
    p.month = month;
    p.day = day;
    p.dates_set.push_back(text);
    return true;
}

const char* environment() {
    sim::PC& p = sim::pc();
    // Each string ends with a zero and one more zero closes the block: "A=1" alone gives A, =, 1,
    // 0, 0. The pointer holds until the next call, which builds the block again.
    p.environment_block.clear();
    for (const std::string& entry : p.environment) {
        p.environment_block += entry;
        p.environment_block += '\0';
    }
    p.environment_block += '\0';
    return p.environment_block.c_str();
}

void set_active_page(uint8_t page) {
    sim::pc().screen.page = page;
    sim::pc().log.push_back("page(" + std::to_string(page) + ")");
}

uint16_t paragraphs_in_use() { return sim::pc().in_use; }

uint8_t display_equipment() { return sim::pc().equipment; }

void set_display_equipment(uint8_t bits) {
    sim::pc().equipment = bits & 3;
    sim::pc().log.push_back("equipment(" + std::to_string(bits & 3) + ")");
}

uint16_t exec_program(const char* path, const uint8_t* tail) {
    sim::PC& p = sim::pc();
    p.log.push_back("exec");
    sim::PC::Exec call;
    call.path = path;
    // The first byte counts the characters, and 2 is added for that byte and the closing CR: a
    // count of 5 copies 7 bytes.
    call.tail.assign(reinterpret_cast<const char*>(tail), static_cast<size_t>(tail[0]) + 2);
    const char* block = environment();
    size_t n = 0;
    while (block[n]) n += std::char_traits<char>::length(block + n) + 1;
    // The loop has stepped over each string with its zero, so n stands on the closing zero, which
    // the copy includes. For the block of "A=1" n is 4 and 5 bytes are copied.
    call.environment.assign(block, n + 1);
    p.execs.push_back(call);
    return p.on_exec ? p.on_exec(p.execs.back()) : uint16_t{ERR_NONE};
}

uint16_t child_exit_code() { return sim::pc().child_exit; }

const uint8_t* command_tail() {
    sim::PC& p = sim::pc();
    // Count byte, 126 characters and CR fill the 128 bytes that DOS keeps for a tail. " AUTO"
    // becomes 5, its five characters and CR.
    std::string chars = p.command_tail.substr(0, 126);
    p.command_tail_bytes = std::string(1, static_cast<char>(chars.size())) + chars + "\r";
    return reinterpret_cast<const uint8_t*>(p.command_tail_bytes.data());
}

}  // namespace plat
