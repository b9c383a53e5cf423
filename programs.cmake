# The programs of this tree and the libraries of run-time operations they
# use, each with a folder of its own named as it is. The native build
# (CMakeLists.txt), the DOS build (platform/dos/CMakeLists.txt) and the
# freestanding check (tests/freestanding-check.sh) all read this list; each
# build says what a library and a program are for it.
#
#   operations_library(NAME)         NAME/*.cpp, in namespace NAME: operations
#                                    that programs call, built on the run-time
#   portable_program(NAME [LIB ...]) NAME/*.cpp: the program's body, with
#                                    NAME/entry.cpp naming its rt::Program,
#                                    linked with the run-time and LIB ...
#   dos_program(NAME [LIB ...])      the same for a DOS program only: the DOS
#                                    build makes NAME.EXE of it; the native
#                                    build makes no executable, only the body
#                                    library that the unit tests run
#
# One call per line: the freestanding check reads them as text.

operations_library(lineinput)
operations_library(shell)

portable_program(quorvel)
portable_program(zovez lineinput shell)
dos_program(install)
