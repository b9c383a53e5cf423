#!/usr/bin/env bash
# Static checks: the format (clang-format, check mode), clang-tidy on every
# file of build/'s compile database (configure and build first:
# scripts/build.sh), and cppcheck. Exits 1 on any finding. Clean with Debian 12's tools (clang 14, cppcheck
# 2.10) and Debian 13's (clang 19, cppcheck 2.17).
#
#   scripts/lint.sh [BUILD_DIR]        (default build)
#   scripts/lint.sh --folders [BUILD_DIR]   only names the folders checked
#
# The folders are runtime/, those of the programs and libraries of
# programs.cmake (the build folder's programs.txt), platform/ and the tests'.
# Configuration: .clang-format, .clang-tidy (the checks switched off, each
# with its reason), .cppcheck-suppressions.
set -uo pipefail
cd "$(dirname "$0")/.."
list_only=0
if [ "${1:-}" = --folders ]; then list_only=1; shift; fi
build=${1:-build}
jobs=${LINT_JOBS:-$(nproc)}
status=0

if [ ! -f "$build/programs.txt" ]; then
  echo "lint: $build/programs.txt is missing: configure first" >&2
  exit 1
fi
mapfile -t named < <(awk '{print $2}' "$build/programs.txt")
# clang-tidy's folders; cppcheck's besides (the fuzz targets, the DOS test
# programs and the virtual clock, which clang-tidy does not read: tests/vclock
# replaces C library functions, whose declarations it cannot rename)
tidy_folders=(runtime "${named[@]}" platform tests/unit tests/posix tests/pty tests/bodies)
cppcheck_folders=("${tidy_folders[@]}" tests/fuzz tests/dos tests/vclock)
if [ $list_only -eq 1 ]; then
  printf '%s\n' "${cppcheck_folders[@]}"
  exit 0
fi

mapfile -t files < <(bash scripts/format.sh --list)

echo "lint: clang-format (${#files[@]} files)"
clang-format --dry-run -Werror "${files[@]}" || status=1

echo "lint: clang-tidy"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint: $build/compile_commands.json is missing: configure and build first" >&2
  exit 1
fi
# The sources of these folders in the compile database.
root=$(pwd)
tidy_log=$(mktemp)
tidy_regex=$(IFS='|' && echo "^$root/(${tidy_folders[*]})/")
run-clang-tidy -p "$build" -j "$jobs" -quiet "$tidy_regex" \
  >"$tidy_log" 2>&1 || status=1
grep -E '(warning|error):' "$tidy_log" | sort -u || true
rm -f "$tidy_log"

echo "lint: cppcheck"
# The release's text and a program's name are given by the build; any text
# will do here.
cppcheck --enable=warning,performance,portability --std=c++20 --language=c++ \
  --library=googletest --library=posix -I. --inline-suppr -DQUORVEL_VERSION='"0"' -DRT_ENTRY_NAME='"name"' \
  --suppressions-list=.cppcheck-suppressions --error-exitcode=1 --quiet -j "$jobs" \
  "${cppcheck_folders[@]}" \
  || status=1

if [ $status -ne 0 ]; then echo "lint: FAILED"; else echo "lint: clean"; fi
exit $status
