# The fuzz targets (tests/fuzz), built with clang and libFuzzer into
# build/fuzz along with everything else, and run a few seconds each from
# their seed corpora as tests. Skipped when no clang++ with libFuzzer is
# found, and in builds that set FUZZ_TARGETS off.
option(FUZZ_TARGETS "Build the fuzz targets with clang and run each briefly as a test" ON)
if(NOT FUZZ_TARGETS)
  return()
endif()
find_program(FUZZ_CLANGXX NAMES clang++ clang++-14)
set(fuzz_probe_ok FALSE)
if(FUZZ_CLANGXX)
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/fuzz_probe.cpp)
  file(WRITE ${probe} "extern \"C\" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n")
  execute_process(COMMAND ${FUZZ_CLANGXX} -fsanitize=fuzzer,address,undefined ${probe}
                          -o ${CMAKE_CURRENT_BINARY_DIR}/fuzz_probe
                  RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(fuzz_probe_ok TRUE)
  endif()
endif()
if(NOT fuzz_probe_ok)
  message(STATUS "Fuzz targets skipped: no clang++ with libFuzzer")
  return()
endif()

include(ExternalProject)
ExternalProject_Add(fuzz_targets
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz
  BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${FUZZ_CLANGXX} -DCMAKE_CXX_FLAGS=
             -DQUORVEL_VERSION=${PROJECT_VERSION}
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

foreach(target date fullname line_item keys single)
  add_test(NAME fuzz_${target}
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fuzz.sh 3 ${target})
  set_tests_properties(fuzz_${target} PROPERTIES LABELS fuzz TIMEOUT 120
                       ENVIRONMENT FUZZ_BUILD_DIR=${CMAKE_BINARY_DIR}/fuzz)
endforeach()
