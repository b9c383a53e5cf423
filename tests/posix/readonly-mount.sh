#!/usr/bin/env bash
# quorvel reads a year file on a read-only mount: the open for reading and
# writing is refused, and the open falls back to reading alone. Runs inside
# a user and mount namespace, under the virtual clock, so neither the host's
# mounts nor its clock are touched.
set -euo pipefail
build=${1:?usage: readonly-mount.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/QUORVEL"
printf '1996\r\n' >"$work/c/QUORVEL/ZOVEZ.TXT"
status=0
env DOSDRIVE_C="$work/c" VCLOCK_START='1994-03-15 10:20:30' VCLOCK_LOG="$work/clock.log" \
  unshare --user --map-root-user --mount sh -c '
    mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" || exit 77
    if touch "$0/probe" 2>/dev/null; then exit 77; fi
    LD_PRELOAD="$1" exec "$2"' "$work/c" "$build/tests/libvclock.so" "$build/bin/quorvel" \
  >"$work/out" </dev/null || status=$?
if [ "$status" -eq 77 ]; then echo "no read-only bind mount here: skipped"; exit 77; fi
[ "$status" -eq 0 ] || { echo "exit code $status"; cat "$work/out"; exit 1; }
grep -q '^1996-03-15 10:20:3' "$work/clock.log" || { echo "date not set: $(cat "$work/clock.log" 2>/dev/null)"; exit 1; }
cmp -s "$work/c/QUORVEL/ZOVEZ.TXT" <(printf '1996\r\n') || { echo "year file changed"; exit 1; }
echo "read-only mount: year file read, date set"
