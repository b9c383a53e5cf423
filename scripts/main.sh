#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the date correction
# program on a sandbox drive C: under build/, with a virtual clock inside a
# user namespace, so the machine's real clock is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
sandbox=$PWD/build/sandbox
rm -rf "$sandbox"
mkdir -p "$sandbox/c/QUORVEL"
year=$(date +%Y)
printf '%s\r\n' "$year" > "$sandbox/c/QUORVEL/ZOVEZ.TXT"
# The clock of an old PC: today's month and day, but a wrong year (a leap
# year, so that 29 February exists too).
start="1992-$(date +%m-%d) $(date +%H:%M:%S)"
echo "Virtual clock: $start; year file: $year"
status=0
env DOSDRIVE_C="$sandbox/c" VCLOCK_START="$start" VCLOCK_LOG="$sandbox/clock.log" \
    LD_PRELOAD="$PWD/build/tests/libvclock.so" \
    unshare --user --map-root-user build/bin/quorvel </dev/null || status=$?
echo "exit code $status; virtual clock set to: $(cat "$sandbox/clock.log" 2>/dev/null || echo nothing)"
exit "$status"
