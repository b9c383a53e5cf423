#!/usr/bin/env bash
# Both Linux programs on year files that the host makes awkward. Each run is
# bounded by a timeout (a hang fails the case; no time is measured) and
# happens inside a user namespace under the virtual clock, so the machine's
# clock is never touched.
#
#  * A folder that may be searched but not listed (mode 711), run as an
#    unprivileged user (root would list it all the same): the file whose
#    name is in small letters is still found, and never emptied.
#  * A year file that is a FIFO with no process at the other end, writable
#    or read-only: the open never waits for a writer; the file counts as a
#    unit that is not there ("Device unavailable").
#
# Exit code 77 (skipped) when a case cannot be set up here and none failed.
set -euo pipefail
build=${1:?usage: yearfile-host.sh BUILD_DIR}
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
# Programs and the clock library where any user may run them.
mkdir "$work/bin"
cp "$build/bin/quorvel" "$build/bin/zovez" "$build/tests/libvclock.so" "$work/bin/"
chmod -R a+rX "$work/bin"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run AS PROGRAM INPUT: runs the program in C:\QUORVEL with INPUT as its
# standard input, as user AS ("self" or "nobody"); the exit code goes to
# $status, the output to $work/out.
run() {
  local as=$1 program=$2 input=$3
  local drop=()
  [ "$as" = nobody ] && drop=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  status=0
  (cd "$work/c/QUORVEL" &&
   env DOSDRIVE_C="$work/c" VCLOCK_START='1994-03-15 10:20:30' VCLOCK_LOG="$work/clock.log" \
       timeout -s KILL 10 "${drop[@]}" unshare --user --map-root-user \
       env LD_PRELOAD="$work/bin/libvclock.so" "$work/bin/$program") \
    <"$input" >"$work/out" 2>&1 || status=$?
}

printf '2024\r' >"$work/answer"
: >"$work/empty"

skipped=0

# ---- a FIFO as the year file -------------------------------------------------
for mode in 644 444; do
  for program in quorvel zovez; do
    rm -rf "$work/c"
    mkdir -p "$work/c/QUORVEL"
    mkfifo -m "$mode" "$work/c/QUORVEL/zovez.txt"
    : >"$work/clock.log"
    run self "$program" "$work/answer"
    what="$program, a FIFO of mode $mode"
    [ "$status" -ne 137 ] || fail "$what: the program hangs"
    [ "$status" -eq 255 ] || fail "$what: exit code $status"
    tr -d '\0' <"$work/out" | grep -q "Device unavailable in module" ||
      fail "$what: no report: $(tr -d '\0' <"$work/out" | tail -c 200)"
    [ -p "$work/c/QUORVEL/zovez.txt" ] || fail "$what: the FIFO was replaced"
    [ ! -s "$work/clock.log" ] || fail "$what: a date was set"
  done
done

# ---- a folder that cannot be listed -----------------------------------------
# As root, the runs drop to user nobody, for whom mode 711 forbids listing;
# any other user is the folder's owner, for whom mode 311 does.
if [ "$(id -u)" -eq 0 ]; then
  as=nobody mode=711
else
  as=self mode=311
fi
if ! { [ "$as" = self ] || setpriv --reuid=65534 --regid=65534 --clear-groups true; } ||
   ! unshare --user --map-root-user true 2>/dev/null; then
  echo "no unprivileged user or user namespace here: the folder that cannot be listed is skipped"
  skipped=1
fi
((skipped)) || for program in quorvel zovez; do
  [ ! -d "$work/c" ] || chmod -R u+rwx "$work/c"
  rm -rf "$work/c"
  mkdir -p "$work/c/QUORVEL"
  printf '2019\r\nEXTRA' >"$work/c/QUORVEL/zovez.txt"
  chmod 666 "$work/c/QUORVEL/zovez.txt"
  chmod "$mode" "$work/c" "$work/c/QUORVEL"
  : >"$work/clock.log"
  chmod 666 "$work/clock.log"
  run "$as" "$program" "$work/answer"
  case $program in
    quorvel) want='2019\r\nEXTRA' date=2019 ;;
    zovez) want='2024\r\nEXTRA' date=2024 ;;
  esac
  [ "$status" -eq 0 ] || fail "$program in a 711 folder: exit code $status: $(tr -d '\0' <"$work/out" | tail -c 300)"
  cmp -s "$work/c/QUORVEL/zovez.txt" <(printf "$want") ||
    fail "$program in a 711 folder: year file now $(od -c "$work/c/QUORVEL/zovez.txt" | head -2)"
  grep -q "^$date-03-15" "$work/clock.log" 2>/dev/null ||
    fail "$program in a 711 folder: date not set ($(cat "$work/clock.log" 2>/dev/null))"
  [ ! -e "$work/c/QUORVEL/ZOVEZ.TXT" ] || fail "$program in a 711 folder: a second file was made"
done

[ "$failures" -eq 0 ] || exit 1
((skipped == 0)) || exit 77
echo "year files on the host: all cases passed"
