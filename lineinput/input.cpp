// The console line input: the prompt, the line editor, and the taking apart
// of the finished line into one item for a fixed-width field, asked again
// after "Redo from start" until the line holds exactly one item.
#include "lineinput/input.h"

#include "lineinput/editor.h"
#include "lineinput/item.h"
#include "runtime/for_operations.h"
#include "runtime/messages.h"

namespace lineinput {

using namespace rt;

namespace {

Editor editor;

// An error raised while the line is taken apart: the hook takes it and
// clears itself.
struct TakenError {
    bool taken;
    Message error;
};
TakenError taken_error;

void on_error(Message error) {
    taken_error = TakenError{true, error};
    set_error_hook(nullptr);
}

}  // namespace

RT_PUBLIC void input_field_bytes(Text prompt, uint8_t* bytes, uint16_t width) {
    // The writers below note their own calls; a report of the end of input
    // names the caller's.
    const void* caller = __builtin_return_address(0);
    RT_ENTER();
    static const uint8_t line_end = 13;
    for (;;) {
        write_text(prompt);
        write_text(T("? "));
        start_line(editor);
        Ending ending = edit_line(editor);
        if (ending != Ending::Accepted) {
            cursor_to_end(editor);
            hide_cursor(editor);
            if (ending == Ending::Broken) break_program();
            detail::enter(caller);
            detail::raise(detail::RTE_INPUT_PAST_END);
            return;  // not reached: no hook is set
        }
        hide_cursor(editor);
        Text typed = text_of(editor.line, editor.length);
        if (detail::console_stream_mode()) {
            // The echo went to the screen alone: its row is ended there, and
            // the redirected output gets the line before its line end.
            if (editor.echo) detail::console_write_screen(text_of(&line_end, 1));
            write_text(typed);
        }
        end_line();

        taken_error.taken = false;
        set_error_hook(on_error);
        Text item{nullptr, 0};
        Taken taken = take_item(editor.line, editor.length, &item);
        set_error_hook(nullptr);
        if (taken == Taken::Item) {
            for (uint16_t i = 0; i < width; ++i) bytes[i] = i < item.length ? item.bytes[i] : ' ';
            return;
        }
        if (taken_error.taken) {
            end_line();
            write_message(taken_error.error);
        }
        end_line();
        write_message(detail::MSG_REDO);
        end_line();
    }
}

}  // namespace lineinput
