# The programs of this tree and the libraries of run-time operations they
# use, each with a folder of its own named as it is. This list is the only
# place that names them: the native build (CMakeLists.txt) and the DOS build
# (platform/dos/CMakeLists.txt) include it, and the scripts read the build
# folder's programs.txt, which the native build writes from it.
#
#   operations_library(NAME)         NAME/*.cpp, in namespace NAME: operations
#                                    that programs call, built on the run-time
#   portable_program(NAME [LIB ...]) NAME/*.cpp: the program's body, with
#                                    NAME/entry.cpp naming its rt::Program,
#                                    linked with the run-time and LIB ...: the
#                                    DOS program NAME.EXE, and the Linux
#                                    program NAME, installed and packaged
#   dos_program(NAME [LIB ...])      the same for a DOS program only: the DOS
#                                    build makes NAME.EXE of it; the native
#                                    build makes no executable, only the body
#                                    library that the unit tests run
#
# The calls only record what they declare; each build then makes of it what
# a library and a program are for it, from these variables:
#
#   OPERATIONS_LIBRARIES      the libraries, in the order declared
#   PROGRAMS                  every program, in the order declared (each one
#                             a DOS program NAME.EXE, on the release's disks)
#   LINUX_PROGRAMS            the portable programs: a Linux executable each,
#                             installed and packaged with its man pages
#   PROGRAM_KIND_<NAME>       portable or dos
#   PROGRAM_LIBRARIES_<NAME>  the libraries the program names
#
# programs.txt has the same, one line each: "library NAME", then
# "portable NAME LIB ..." or "dos NAME LIB ..." per program.

set(OPERATIONS_LIBRARIES)
set(PROGRAMS)
set(LINUX_PROGRAMS)

function(operations_library name)
  set(OPERATIONS_LIBRARIES ${OPERATIONS_LIBRARIES} ${name} PARENT_SCOPE)
endfunction()
function(portable_program name)
  set(PROGRAMS ${PROGRAMS} ${name} PARENT_SCOPE)
  set(LINUX_PROGRAMS ${LINUX_PROGRAMS} ${name} PARENT_SCOPE)
  set(PROGRAM_KIND_${name} portable PARENT_SCOPE)
  set(PROGRAM_LIBRARIES_${name} ${ARGN} PARENT_SCOPE)
endfunction()
function(dos_program name)
  set(PROGRAMS ${PROGRAMS} ${name} PARENT_SCOPE)
  set(PROGRAM_KIND_${name} dos PARENT_SCOPE)
  set(PROGRAM_LIBRARIES_${name} ${ARGN} PARENT_SCOPE)
endfunction()

operations_library(lineinput)
operations_library(shell)

portable_program(quorvel)
portable_program(zovez lineinput shell)
dos_program(install)
