// The program frame: start-up, the body, the three ends (in order, break,
// run-time error), the reports and the key prompt, and the final steps that
// give back what the start-up took over.
//
// Reports and prompts go through the platform's direct console output, at
// the platform's cursor, which the console output keeps just behind the last
// run of characters it stored.
#include "platform/platform.h"
#include "runtime/environment.h"
#include "runtime/for_operations.h"
#include "runtime/messages.h"

namespace rt {
namespace detail {

namespace {

constexpr uint16_t DOS_2_10 = 0x020A;
constexpr uint16_t KEY_PROMPT_PAUSE = 6;  // timer ticks, about a third of a second

struct Frame {
    const Program* program;
    bool body_running;
    uint8_t exit_code;
    ErrorHook hook;
    uint32_t location;  // segment:offset where the body goes on after its last call
    uint16_t version;
    bool stdin_redirected;
    bool stdout_redirected;
    bool enhanced_keyboard;
    // What the start-up has taken over so far, and must give back.
    bool handlers_taken;
    bool display_taken;
    bool break_taken;
    uint8_t saved_break_check;
};

Frame frame;

// The console learns of a line end before the platform writes it: the
// console may not have taken the cursor's place yet.
void out(uint8_t b) {
    if (b == 10) console_report_line_end();
    plat::direct_out(b);
}

void out_text(Text text) {
    for (uint16_t i = 0; i < text.length; ++i) out(text.bytes[i]);
}

void out_message(Message m) { out_text(message_text(m)); }

void out_line_end() {
    out(13);
    out(10);
}

void out_hex4(uint16_t value) {
    for (int shift = 12; shift >= 0; shift -= 4) {
        uint8_t digit = static_cast<uint8_t>((value >> shift) & 0xF);
        out(static_cast<uint8_t>(digit < 10 ? '0' + digit : 'A' + digit - 10));
    }
}

void out_module_name() {
    const char* name = frame.program ? frame.program->module_name : nullptr;
    int i = 0;
    if (name) {
        for (; i < 8 && name[i]; ++i) out(static_cast<uint8_t>(name[i]));
    }
    for (; i < 8; ++i) out(' ');
}

// The parts of what the start-up took over that an end, or another
// program, gives back.
struct Parts {
    bool display = false;       // the console's screen ...
    bool place_cursor = false;  // ... with the displayed cursor where output would go
    bool break_check = false;
    bool handlers = false;
};

// Gives back those parts of what the start-up took over, and only what it
// took.
void give_back(Parts parts) {
    if (parts.display && frame.display_taken) {
        frame.display_taken = false;
        console_end(parts.place_cursor);
    }
    if (parts.break_check && frame.break_taken) {
        frame.break_taken = false;
        plat::set_break_check(frame.saved_break_check);
    }
    if (parts.handlers && frame.handlers_taken) {
        frame.handlers_taken = false;
        plat::give_back_handlers();
    }
}

void key_prompt() {
    out_line_end();
    out_message(MSG_HIT_ANY_KEY);
    plat::pause_ticks(KEY_PROMPT_PAUSE);
    plat::flush_keyboard();
    plat::wait_key();
    plat::flush_keyboard();  // the second code of an extended key
    out_line_end();
}

[[noreturn]] void final_steps(bool with_prompt) {
    if (with_prompt && !frame.stdin_redirected && !frame.stdout_redirected) key_prompt();
    give_back({.display = true, .place_cursor = true, .break_check = true, .handlers = true});
    plat::exit_program(frame.exit_code);
}

// A failure before the body runs: its text alone, or for the low-level
// errors the heading and the text; no location and no key prompt.
[[noreturn]] void start_up_failure(Message error) {
    frame.exit_code = 0;
    if (class_of(error) == CLASS_LOW_LEVEL) {
        out_message(MSG_RUNTIME_ERROR_HEADING);
        frame.exit_code = 255;
    }
    out_message(error);
    give_back({.display = true, .break_check = true, .handlers = true});
    plat::exit_program(frame.exit_code);
}

[[noreturn]] void end_in_order() {
    close_all_channels();
    final_steps(false);
}

// Whether a standard handle is anything but the console device of its
// direction.
bool redirected(uint16_t handle, uint16_t console_bit) {
    uint16_t info = 0;
    if (plat::device_info(handle, &info) != plat::ERR_NONE) return true;
    return (info & plat::DEV_CHAR) == 0 || (info & console_bit) == 0;
}

// A refused resize of the memory block: the platform's memory records
// damaged, or any other refusal.
void memory_failure(uint16_t error) {
    raise(error == plat::ERR_ARENA_TRASHED ? MSG_ARENA_ERROR : MSG_FAR_HEAP_CORRUPT);
}

// The block grows to the largest size there is. All of the address space
// cannot be had: a grant of it means the memory records are damaged. After
// another program has run, a block that cannot grow at all means the memory
// is gone.
void grow_memory(bool after_child) {
    uint16_t largest = 0;
    uint16_t error = plat::resize_memory(0xFFFF, &largest);
    if (error == plat::ERR_NOT_ENOUGH_MEMORY) {
        if (!after_child || largest > plat::paragraphs_in_use()) {
            uint16_t unused = 0;
            error = plat::resize_memory(largest, &unused);
            if (error == plat::ERR_NONE) return;
        }
        if (after_child && error == plat::ERR_NOT_ENOUGH_MEMORY) {
            raise(RTE_OUT_OF_MEMORY);
            return;
        }
    }
    memory_failure(error == plat::ERR_NONE ? uint16_t{plat::ERR_ARENA_TRASHED} : error);
}

// The floating-point support names itself when NO87 is set and not blank.
void announce_no87() {
    const char* value = environment_value("NO87=");
    if (!value) return;
    const char* p = value;
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return;
    // A value may be longer than one write can take (on Linux without
    // limit): it goes out in pieces.
    constexpr uint16_t PIECE = 0x4000;
    uint16_t done = 0;
    while (*value) {
        uint16_t length = 0;
        while (length < PIECE && value[length]) ++length;
        plat::write_file(1, value, length, &done);
        value += length;
    }
    plat::write_file(1, "\r\n", 2, &done);
}

// The frame's handler of the divide error and the overflow trap (passed to
// the platform as it takes the handlers over).
void on_trap(uint8_t kind, uint32_t location, bool in_program_code) {
    if (in_program_code) frame.location = location;
    if (kind == plat::TRAP_DIVIDE) {
        raise(RTE_DIVISION_BY_ZERO);
    } else {
        raise(in_program_code ? RTE_OVERFLOW : RTE_ILLEGAL_FUNCTION_CALL);
    }
}

}  // namespace

void enter(const void* return_address) { frame.location = plat::code_location(return_address); }

bool stdin_redirected() { return frame.stdin_redirected; }
bool stdout_redirected() { return frame.stdout_redirected; }
uint16_t dos_version() { return frame.version; }
bool enhanced_keyboard() { return frame.enhanced_keyboard; }

void before_child() {
    give_back({.break_check = true, .handlers = true});
    uint16_t unused = 0;
    uint16_t error = plat::resize_memory(plat::paragraphs_in_use(), &unused);
    if (error != plat::ERR_NONE) {
        memory_failure(error);
        return;
    }
    console_before_child();
}

void after_child() {
    if (frame.program && frame.program->uses_floating_point) floating_point_ready();
    console_after_child();
    plat::take_over_handlers(on_trap);
    frame.handlers_taken = true;
    frame.saved_break_check = plat::get_break_check();
    frame.break_taken = true;
    plat::set_break_check(0);
    grow_memory(true);
}

void raise(Message error) {
    if (!frame.body_running) start_up_failure(error);
    if (frame.hook) {
        frame.hook(error);
        return;
    }
    frame.exit_code = 255;
    if (class_of(error) == CLASS_MEMORY) {
        // Memory management: the text alone, and only the handlers go back.
        out_line_end();
        out_message(error);
        out_line_end();
        close_all_channels();
        give_back({.handlers = true});
        plat::exit_program(frame.exit_code);
    }
    out_line_end();
    out_message(error);
    out_message(MSG_IN);
    out_message(MSG_MODULE);
    out_module_name();
    out_message(MSG_AT_ADDRESS);
    out_hex4(static_cast<uint16_t>(frame.location >> 16));
    out(':');
    out_hex4(static_cast<uint16_t>(frame.location & 0xFFFF));
    out_line_end();
    close_all_channels();
    final_steps(true);
}

}  // namespace detail

// Nothing can fail these on a PC: the body's stack is the one the start-up
// placed, and the single-precision arithmetic is done with integer
// instructions (runtime/single.h), so there is nothing to ready and a
// coprocessor, present or not, is never touched.
__attribute__((weak)) bool body_stack_ok() { return true; }
__attribute__((weak)) bool floating_point_ready() { return true; }

void run_program(const Program& program) {
    using namespace detail;
    frame = Frame{};
    reset_channels();
    frame.program = &program;

    uint16_t version = plat::dos_version();
    frame.version = version;
    if ((version >> 8) < 2) plat::exit_program(0);
    if (version < DOS_2_10) raise(MSG_R6004);

    if (!plat::place_stack()) raise(MSG_R6000);

    if (program.uses_floating_point) {
        if (!floating_point_ready()) raise(MSG_R6002);
        announce_no87();
    }

    if (!program.body) raise(MSG_INIT_ERROR);
    if (!body_stack_ok()) raise(MSG_OUT_OF_STACK);

    plat::take_over_handlers(on_trap);
    frame.handlers_taken = true;

    plat::machine_setup(&frame.enhanced_keyboard);

    console_start(false);
    frame.display_taken = true;

    grow_memory(false);

    frame.stdout_redirected = redirected(1, plat::DEV_CONSOLE_OUT);
    frame.stdin_redirected = redirected(0, plat::DEV_CONSOLE_IN);
    console_route(frame.stdout_redirected);

    frame.saved_break_check = plat::get_break_check();
    frame.break_taken = true;
    plat::set_break_check(0);

    frame.body_running = true;
    program.body();
    end_in_order();  // a body that returns ends in order
}

RT_PUBLIC void end_program() {
    RT_ENTER();
    detail::end_in_order();
}

RT_PUBLIC void break_program() {
    RT_ENTER();
    plat::flush_keyboard();
    detail::console_settle_wrap();
    detail::out_message(detail::MSG_BREAK);
    detail::close_all_channels();
    detail::final_steps(true);
}

RT_PUBLIC void raise_error(uint8_t number) {
    RT_ENTER();
    detail::raise(detail::message(number, detail::CLASS_ERROR));
}

RT_PUBLIC void set_error_hook(ErrorHook hook) {
    RT_ENTER();
    detail::frame.hook = hook;
}

}  // namespace rt
