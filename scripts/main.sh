#!/usr/bin/env bash
# The main job: installs what is missing of the packages it needs (the set
# "programs" of scripts/setup.sh, no test packages), builds, and runs the
# whole system on a sandbox drive C: under build/: zovez asks which year it
# is, writes it to C:\QUORVEL\ZOVEZ.TXT and runs quorvel, which corrects the
# year of the date.
# The clock is a virtual one inside a user namespace, so the machine's real
# clock is never touched.
#
# When standard input is a terminal you type the year yourself (also with
# the output piped: `bash scripts/main.sh | tee log`); otherwise (CI, input
# from a file) this year is typed for you.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh programs
# Only what this job runs, quietly: the log is shown when the build fails.
# Without the tests (QUORVEL_TESTS off), whose packages this job does not
# install; scripts/build.sh turns them on again.
mkdir -p build
log=build/main-build.log
if ! { cmake -S . -B build -DQUORVEL_TESTS=OFF && cmake --build build -j"$(nproc)" --target zovez quorvel vclock; } >"$log" 2>&1; then
  cat "$log"
  echo "the build failed (log: $log)" >&2
  exit 1
fi
sandbox=$PWD/build/sandbox
rm -rf "$sandbox"
mkdir -p "$sandbox/c/QUORVEL"
year=$(date +%Y)
# The clock of an old PC: today's month and day, but a wrong year (a leap
# year, so that 29 February exists too).
start="1992-$(date +%m-%d) $(date +%H:%M:%S)"
echo "Virtual clock: $start; drive C: is $sandbox/c"
status=0
run() {
  (cd "$sandbox/c/QUORVEL" &&
   env PATH="$OLDPWD/build/bin:$PATH" DOSDRIVE_C="$sandbox/c" VCLOCK_START="$start" \
       VCLOCK_LOG="$sandbox/clock.log" LD_PRELOAD="$OLDPWD/build/tests/libvclock.so" \
       unshare --user --map-root-user "$OLDPWD/build/bin/zovez")
}
if [ -t 0 ]; then
  run || status=$?
else
  echo "(no terminal: the answer $year is typed for you)"
  printf '%s\r' "$year" | run || status=$?
fi
echo "exit code $status; year file: $(head -c 4 "$sandbox/c/QUORVEL/zovez.txt" 2>/dev/null || echo none);" \
     "virtual clock set to: $(cat "$sandbox/clock.log" 2>/dev/null || echo nothing)"
exit "$status"
