# The compile flags of the real-mode code, for the DOS build (CMakeLists.txt
# here) and the freestanding check (tests/freestanding-check.sh, given them
# by tests/CMakeLists.txt), which compiles the portable code as that build
# does.
#
# 16-bit code for a 386 (-march=i386: no CMOV), freestanding, no PIC, no
# unwind tables; each function and object in a section of its own, so that
# the link keeps only what is used; no frame pointer (4% less code). No x87
# instruction: a PC without a maths coprocessor runs these programs, and a
# stray float becomes a call that the link cannot resolve.
set(DOS_COMPILE_FLAGS -m16 -march=i386 -mno-80387 -Os -ffreestanding -fno-pic
                      -fno-asynchronous-unwind-tables -fno-stack-protector -nostdlib -ffunction-sections -fdata-sections
                      -fomit-frame-pointer)
# and for C++: no exceptions, RTTI or thread-safe statics
set(DOS_CXX_FLAGS -fno-exceptions -fno-rtti -fno-threadsafe-statics -Wall -Wextra)
