// The plain frame (runtime.h): handlers and break checking around a body
// that says everything itself, and its end with an exit code.
#include "platform/platform.h"
#include "runtime/runtime.h"

namespace rt {

namespace {

struct Plain {
    bool taken;  // handlers and break checking are ours
    uint8_t saved_break_check;
};

Plain plain;

// A divide error or an overflow trap: the program cannot go on.
void on_trap(uint8_t, uint32_t, bool) { end_plain_program(255); }

void take_over() {
    plat::take_over_handlers(on_trap);
    plain.saved_break_check = plat::get_break_check();
    plat::set_break_check(0);
    plain.taken = true;
}

void give_back() {
    if (!plain.taken) return;
    plain.taken = false;
    plat::set_break_check(plain.saved_break_check);
    plat::give_back_handlers();
}

}  // namespace

void run_plain_program(const Program& program) {
    plain = Plain{};
    if ((plat::dos_version() >> 8) < 2) plat::exit_program(0);
    take_over();
    program.body();
    end_plain_program(0);
}

void end_plain_program(uint8_t exit_code) {
    give_back();
    plat::exit_program(exit_code);
}

void plain_write(Text text) {
    uint16_t done = 0;
    plat::write_file(1, text.bytes, text.length, &done);
}

void plain_before_child() { give_back(); }
void plain_after_child() { take_over(); }

}  // namespace rt
