#!/usr/bin/env bash
# Static checks: the format (clang-format, check mode), clang-tidy on every
# file of build/'s compile database (configure and build first:
# scripts/build.sh), and cppcheck. Exits 1 on any finding. Clean with Debian 12's tools (clang 14, cppcheck
# 2.10) and Debian 13's (clang 19, cppcheck 2.17).
#
#   scripts/lint.sh [BUILD_DIR]        (default build)
#
# Configuration: .clang-format, .clang-tidy (the checks switched off, each
# with its reason), .cppcheck-suppressions.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${LINT_JOBS:-$(nproc)}
status=0

mapfile -t files < <(bash scripts/format.sh --list)

echo "lint: clang-format (${#files[@]} files)"
clang-format --dry-run -Werror "${files[@]}" || status=1

echo "lint: clang-tidy"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint: $build/compile_commands.json is missing: configure and build first" >&2
  exit 1
fi
# The sources of this tree in the compile database; tests/vclock replaces C
# library functions, whose declarations it cannot rename.
root=$(pwd)
tidy_log=$(mktemp)
run-clang-tidy -p "$build" -j "$jobs" -quiet "^$root/(runtime|lineinput|shell|quorvel|zovez|install|platform|tests/(unit|posix|pty|bodies))/" \
  >"$tidy_log" 2>&1 || status=1
grep -E '(warning|error):' "$tidy_log" | sort -u || true
rm -f "$tidy_log"

echo "lint: cppcheck"
# The release's text is given by the build; any text will do here.
cppcheck --enable=warning,performance,portability --std=c++20 --language=c++ \
  --library=googletest --library=posix -I. --inline-suppr -DQUORVEL_VERSION='"0"' \
  --suppressions-list=.cppcheck-suppressions --error-exitcode=1 --quiet -j "$jobs" \
  runtime lineinput shell quorvel zovez install platform tests/unit tests/posix tests/pty tests/bodies tests/fuzz tests/dos tests/vclock \
  || status=1

if [ $status -ne 0 ]; then echo "lint: FAILED"; else echo "lint: clean"; fi
exit $status
