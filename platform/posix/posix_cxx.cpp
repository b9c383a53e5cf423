// The few pieces of the C++ run-time that the Linux platform's containers
// call, over the C library alone, so that the programs load no C++ library
// at start. The platform is built without exceptions: where the library
// would throw (no memory, a length or position past the end), the program
// ends at once, as an unhandled exception would end it.
#include <stdlib.h>
#include <unistd.h>

#include <new>

namespace {
[[noreturn]] void fatal(const char* what) {
    size_t n = 0;
    while (what[n]) ++n;
    ssize_t written = write(2, what, n);
    (void)written;
    abort();
}
}  // namespace

void* operator new(size_t size) {
    void* p = malloc(size ? size : 1);
    if (!p) fatal("out of memory\n");
    return p;
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }

// The hooks the library's own headers call, defined in its place.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl50-cpp,cert-dcl58-cpp)
namespace std {
[[noreturn]] void __throw_bad_alloc() { fatal("out of memory\n"); }
[[noreturn]] void __throw_bad_array_new_length() { fatal("out of memory\n"); }
[[noreturn]] void __throw_length_error(const char* what) { fatal(what); }
[[noreturn]] void __throw_logic_error(const char* what) { fatal(what); }
[[noreturn]] void __throw_out_of_range(const char* what) { fatal(what); }
[[noreturn]] void __throw_out_of_range_fmt(const char* what, ...) { fatal(what); }
}  // namespace std
// NOLINTEND(bugprone-reserved-identifier,cert-dcl50-cpp,cert-dcl58-cpp)
