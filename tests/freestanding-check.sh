#!/usr/bin/env bash
# Compiles every portable source (runtime/, quorvel/, zovez/) as the real-mode
# DOS build does, links them into one relocatable object, and fails when that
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
for program in quorvel zovez; do
  compile "$program"
  [ ${#objs[@]} -gt 0 ] || continue
  count=$((count + ${#objs[@]}))
  ld -m elf_i386 -r -o "$out/$program.o" "${runtime_objs[@]}" "${objs[@]}"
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
done
echo "freestanding check: $count portable sources compile and link for real mode"
