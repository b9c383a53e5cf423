# Real-mode MS-DOS with Debian's own g++ and GNU ld: the compiler and the
# kind of system. The flags for 16-bit code are the project's own
# (CMakeLists.txt), so that no cache or environment setting can drop them.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER g++)
# The compiler checks build a library only: there is no C library to link.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
