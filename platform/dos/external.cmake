# The real-mode MS-DOS programs (build/dos/QUORVEL.EXE, ZOVEZ.EXE and the
# DOSBox test helpers): a project of their own in platform/dos with the DOS
# toolchain, built along with everything else, and their DOSBox test.
include(ExternalProject)
ExternalProject_Add(dos_programs
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/platform/dos
  BINARY_DIR ${CMAKE_BINARY_DIR}/dos
  # no flags of the environment (CXXFLAGS) in the 16-bit code
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/platform/dos/toolchain.cmake
             -DCMAKE_CXX_FLAGS= -DCMAKE_ASM_FLAGS=
             -DQUORVEL_VERSION=${PROJECT_VERSION}
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

add_test(NAME dosbox_programs
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/dos/dosbox-test.sh ${CMAKE_BINARY_DIR}/dos)
set_tests_properties(dosbox_programs PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS dos
                     ENVIRONMENT QUORVEL_VERSION=${PROJECT_VERSION})
# INSTALL.EXE in DOSBox: INSTALL AUTO from a folder, from C:\QUORVEL itself,
# and under DOS 2.10.
add_test(NAME dosbox_installer
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/dos/installer-test.sh ${CMAKE_BINARY_DIR}/dos)
set_tests_properties(dosbox_installer PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS dos)
# The DOS programs within their sizes.
add_test(NAME dos_program_sizes
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/dos/sizes-test.sh ${CMAKE_BINARY_DIR}/dos)
set_tests_properties(dos_program_sizes PROPERTIES LABELS dos)
