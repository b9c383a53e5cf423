#!/usr/bin/env bash
# Compiles every portable source (runtime/, and the folders of the libraries
# of operations and of the programs that the build's programs.txt lists) as
# the real-mode DOS build does, with its flags, links each program with the
# run-time and the libraries it names into one relocatable object, and fails
# when that object needs anything but the platform services and the four
# memory functions the DOS start-up provides: no heap, no exceptions, no
# RTTI, no libstdc++ and no libgcc (64-bit division, or the soft-float calls
# that any float becomes without x87 instructions) may creep in.
#
# Usage: freestanding-check.sh TOP VERSION PROGRAMS_TXT FLAG...
#   the source tree, the release the banner shows, the build folder's
#   programs.txt (programs.cmake) and the DOS build's compile flags
#   (platform/dos/flags.cmake), as tests/CMakeLists.txt gives them
set -euo pipefail
usage="usage: freestanding-check.sh TOP VERSION PROGRAMS_TXT FLAG..."
top=${1:?$usage}
version=${2:?$usage}
list=${3:?$usage}
shift 3
[ $# -gt 0 ] || { echo "$usage"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# the DOS build's flags; C++20 as that build asks for it, and every warning
# an error here
flags=("$@" -std=c++20 -Werror -I"$top" -DQUORVEL_VERSION=\"$version\")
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
# programs.txt: "library NAME", then "portable NAME LIBRARY..." or
# "dos NAME LIBRARY..." per program.
declare -A library_objs
while read -r name; do
  compile "$name"
  library_objs[$name]="${objs[*]}"
  count=$((count + ${#objs[@]}))
done < <(sed -n 's/^library //p' "$list")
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
        grep -Ev '^plat::|^(memcpy|memmove|memset|memcmp) *$' || true)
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
done < <(sed -n 's/^\(portable\|dos\) //p' "$list")
[ $programs -gt 0 ] || { echo "no programs in $list"; exit 1; }
echo "freestanding check: $count portable sources compile and link for real mode"
