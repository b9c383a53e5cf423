#!/usr/bin/env bash
# Compiles every portable source (runtime/, and the folders of the libraries
# of operations and of the programs that programs.cmake lists) as the
# real-mode DOS build does, links each program with the run-time and the
# libraries it names into one relocatable object, and fails when that
# object needs anything but the platform services and the four memory
# functions the DOS start-up provides: no heap, no exceptions, no RTTI, no
# libstdc++ and no libgcc (64-bit division, or the soft-float calls that
# any float becomes without x87 instructions) may creep in.
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
version=${2:-0.0}  # the release the banner shows
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
flags=(-m16 -march=i386 -mno-80387 -Os -std=c++20 -ffreestanding -fno-exceptions -fno-rtti
       -nostdlib -fno-pic -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector
       -Wall -Wextra -Werror -I"$top" -DQUORVEL_VERSION=\"$version\")
# The run-time, then each program with it: every program links on its own.
compile() {  # FOLDER: its objects' names into `objs`
  local src obj
  objs=()
  for src in "$top/$1"/*.cpp; do
    obj="$out/$1_$(basename "$src" .cpp).o"
    g++ "${flags[@]}" -c "$src" -o "$obj"
    objs+=("$obj")
  done
}
shopt -s nullglob
compile runtime
runtime_objs=("${objs[@]}")
[ ${#runtime_objs[@]} -gt 0 ] || { echo "no portable sources found"; exit 1; }
count=${#runtime_objs[@]}
# programs.cmake, one call per line: operations_library(NAME),
# portable_program(NAME LIBRARY...) and dos_program(NAME LIBRARY...).
declare -A library_objs
while read -r name; do
  compile "$name"
  library_objs[$name]="${objs[*]}"
  count=$((count + ${#objs[@]}))
done < <(sed -n 's/^operations_library(\([a-z0-9_]*\))$/\1/p' "$top/programs.cmake")
programs=0
while read -r program libraries; do
  compile "$program"
  [ ${#objs[@]} -gt 0 ] || { echo "$program: no sources in $program/"; exit 1; }
  count=$((count + ${#objs[@]}))
  programs=$((programs + 1))
  linked=("${runtime_objs[@]}" "${objs[@]}")
  for library in $libraries; do
    [ -n "${library_objs[$library]+set}" ] || { echo "$program: no library $library"; exit 1; }
    read -r -a more <<<"${library_objs[$library]}"
    linked+=("${more[@]}")
  done
  ld -m elf_i386 -r -o "$out/$program.o" "${linked[@]}"
  bad=$(nm -u -C "$out/$program.o" | awk '{print $2" "$3" "$4}' |
        grep -Ev '^plat::|^(memcpy|memmove|memset|memcmp) *$|^rt_trap' || true)
  if [ -n "$bad" ]; then
    echo "$program: portable code needs symbols the DOS build does not have:"
    echo "$bad"
    exit 1
  fi
  for sect in .eh_frame .gcc_except_table; do
    if objdump -h "$out/$program.o" | grep -q " $sect "; then
      echo "$program: portable code has a $sect section"; exit 1
    fi
  done
done < <(sed -n 's/^\(portable\|dos\)_program(\([a-z0-9_]*\)\(.*\))$/\2\3/p' "$top/programs.cmake")
[ $programs -gt 0 ] || { echo "no programs in programs.cmake"; exit 1; }
echo "freestanding check: $count portable sources compile and link for real mode"
