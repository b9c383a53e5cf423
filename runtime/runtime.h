// The run-time support shared by both programs: program frame and run-time
// errors, console output, the year file and its channels.
//
// A program body runs once inside the frame and never returns to it: it ends
// with end_program, or a run-time error ends it. No operation returns an
// error to its caller.
//
// Freestanding: no heap, no exceptions, no RTTI, no library calls.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace rt {

// A byte string in code page 437 ("\x82" is e acute, "\x85" a grave). It
// only points at bytes that live elsewhere.
struct Text {
    const uint8_t* bytes;
    uint16_t length;
};

// A text from a string literal: T("ann\x82" "e").
template <size_t N>
constexpr Text T(const char (&s)[N]) {
    return Text{reinterpret_cast<const uint8_t*>(s), static_cast<uint16_t>(N - 1)};
}
inline Text text_of(const uint8_t* bytes, uint16_t length) { return Text{bytes, length}; }

// A text field of fixed width W: exactly W bytes, no length, no terminator.
// It starts as W bytes 0x00. Assigning a text copies at most W bytes and pads
// with blanks.
template <int W>
struct FixedText {
    uint8_t bytes[W] = {};

    void assign(Text t) {
        for (int i = 0; i < W; ++i) bytes[i] = i < t.length ? t.bytes[i] : 0x20;
    }
    Text text() const { return Text{bytes, static_cast<uint16_t>(W)}; }
};

// ---- program frame --------------------------------------------------------

struct Program {
    const char* module_name;   // exactly eight characters, blank-padded
    void (*body)();            // runs once; never returns
    bool uses_floating_point;  // the year entry program readies its arithmetic
};

// Starts the program: start-up, then the body, then one of the three ends.
// Called by the platform's entry point. Never returns.
[[noreturn]] void run_program(const Program& program);

// Two checks of the start-up that every real platform passes: the body can
// be given its stack ("Out of stack space" when not), and the floating-point
// support of a program that uses it is ready (R6002 when not; asked again
// after another program has run, the answer then unused). The run-time's
// own answers always pass; they are weak definitions, which a test
// platform (the simulated PC) replaces with its own to make them fail.
bool body_stack_ok();
bool floating_point_ready();

[[noreturn]] void end_program();
[[noreturn]] void break_program();
// A row of the run-time's message table (runtime/messages.h): a report's
// text, or a piece of a report or a prompt. It is its number and class in
// one.
enum class Message : uint16_t {};

// Reports the run-time error of that number and ends the program, unless an
// error hook takes it; then it returns to its caller.
void raise_error(uint8_t number);

// Handler that takes an error while it is set.
using ErrorHook = void (*)(Message error);
void set_error_hook(ErrorHook hook);  // nullptr clears it

// ---- the plain frame --------------------------------------------------------
//
// For a program that is not of the run-time's kind (the installer): it
// says its outcomes in its own lines on standard output and makes no
// reports, so it has neither the console nor the run-time errors. The
// plain frame takes over the handlers (critical errors answered "fail",
// Ctrl-C ignored) and turns break checking off; its end gives them back
// and leaves with an exit code that a batch file can test. A trap ends
// the program with 255. Its platform entry point calls run_plain_program.

[[noreturn]] void run_plain_program(const Program& program);
[[noreturn]] void end_plain_program(uint8_t exit_code);
// The text on standard output in one write, so that a line written with
// its CR LF is lost whole when the write is refused (which is not noticed).
void plain_write(Text text);
// Around another program: break checking and the handlers go back to what
// the start found, and are taken over again after.
void plain_before_child();
void plain_after_child();

// ---- console output -------------------------------------------------------

void clear_screen(int mode = -1);
void print_text(Text text);
void print_line(Text text);
void write_text(Text text);
void end_line();
void write_message(Message message);  // nothing for a message without a row

// ---- year file and channels -----------------------------------------------

void open_binary(Text name, int channel);
void put_field_bytes(int channel, int32_t position, const uint8_t* bytes, uint16_t width);
void get_field_bytes(int channel, int32_t position, uint8_t* bytes, uint16_t width);
void close_channels(const int* channels, int count);  // count 0 closes all

// The helpers below are always inlined, so that a report names the body's
// own call.
template <int W>
__attribute__((always_inline)) inline void put_field(int channel, int32_t position,
                                                     const FixedText<W>& field) {
    put_field_bytes(channel, position, field.bytes, W);
}
template <int W>
__attribute__((always_inline)) inline void get_field(int channel, int32_t position,
                                                     FixedText<W>& field) {
    get_field_bytes(channel, position, field.bytes, W);
}
__attribute__((always_inline)) inline void close_channel() { close_channels(nullptr, 0); }
__attribute__((always_inline)) inline void close_channel(int channel) {
    close_channels(&channel, 1);
}

// ---- system date ------------------------------------------------------------

// The platform's date, as its clock gives it.
void get_system_date(uint16_t* year, uint8_t* month, uint8_t* day);

// The platform's set-date service, refusing exactly what MS-DOS refuses
// (year outside 1980-2099, month outside 1-12, day 0, a day past the end of
// its month) before the platform is asked. True when the date was set.
bool set_system_date(uint16_t year, uint8_t month, uint8_t day);

}  // namespace rt
