#!/usr/bin/env bash
# QUORVEL.EXE in DOSBox at fixed cycles against the smallest DOS program,
# a four-byte .COM that only exits (mov ah,4Ch; int 21h): one headless
# DOSBox session runs one of them RUNS times in a row (QUORVEL with its
# output to NUL and C:\QUORVEL\ZOVEZ.TXT holding 1996), another session
# runs nothing; each session is timed whole, three times, and the median
# kept. Prints "CYCLES RUNS EMPTY_S COM_S QUORVEL_S": the seconds of the
# sessions, the empty one's included in the others.
#
# usage: bench/dosbox.sh QUORVEL.EXE [RUNS] [CYCLES]    (50 runs, 10000 cycles)
set -euo pipefail
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
runs=${2:-50} cycles=${3:-10000}
command -v dosbox >/dev/null || { echo "needs dosbox" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/QUORVEL" "$work/home"
cp "$exe" "$work/c/QUORVEL.EXE"
printf '\xb4\x4c\xcd\x21' >"$work/c/EXIT.COM"
printf '1996\r\n' >"$work/c/QUORVEL/ZOVEZ.TXT"

# session LINE: the seconds of one session that runs LINE RUNS times (none
# for an empty LINE)
session() {
  local lines="" i
  if [ -n "$1" ]; then
    for ((i = 0; i < runs; i++)); do lines+="$1"$'\n'; done
  fi
  cat >"$work/dosbox.conf" <<CONF
[sdl]
output=surface
[cpu]
core=normal
cycles=fixed $cycles
[autoexec]
@echo off
mount c "$work/c"
c:
${lines}exit
CONF
  (cd "$work" && HOME=$work/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    python3 -c '
import subprocess, sys, time
t = time.perf_counter()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, check=True)
print(time.perf_counter() - t)' dosbox -conf dosbox.conf -noconsole -exit)
}

median3() {
  local a b c
  a=$(session "$1") b=$(session "$1") c=$(session "$1")
  printf '%s\n' "$a" "$b" "$c" | sort -g | sed -n 2p
}

echo "$cycles $runs $(median3 "") $(median3 "EXIT") $(median3 "QUORVEL > NUL")"
