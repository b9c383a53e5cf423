#!/usr/bin/env bash
# Applies .clang-format to every C and C++ file of the tree, the same files
# that scripts/lint.sh checks. With --list, only names them.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c')
else
  # every one outside the build folders and the npm packages, as .gitignore has it
  mapfile -t files < <(find . \( -path ./.git -o -path ./build -o -path './build-*' -o -name node_modules \) -prune -o \
                         -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print | sed 's|^\./||' | sort)
fi
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
files=("${existing[@]}")
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${files[@]}"
  exit 0
fi
clang-format -i "${files[@]}"
