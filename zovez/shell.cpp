// Running a command through the command interpreter (placeholder).
#include "zovez/shell.h"

#include "runtime/internal.h"

namespace rt {

RT_PUBLIC void shell_command(Text) {
    RT_ENTER();
    detail::raise(5, 0);
}

}  // namespace rt
