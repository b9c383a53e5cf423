#!/usr/bin/env bash
# The Debian package: built with CPack from the build folder, checked by
# lintian (no error) when it is installed, unpacked into a scratch root with
# dpkg-deb -x, and its programs run from there: the whole system on a
# sandbox drive C:, inside a user namespace with the virtual clock.
#
# Usage: package-test.sh BUILD_DIR VERSION
# Exit code 77 (skipped) when dpkg-deb or cpack is missing.
set -euo pipefail
build=${1:?usage: package-test.sh BUILD_DIR VERSION}
version=${2:?usage: package-test.sh BUILD_DIR VERSION}
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed: skipped"; exit 77; }
command -v cpack >/dev/null || { echo "cpack is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$work/out/quorvel_${version}-1_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvel ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "version $(field Version)"
[[ "$(field Depends)" == *libc6* ]] || fail "depends: $(field Depends)"
[[ "$(field Maintainer)" == *@* ]] || fail "maintainer: $(field Maintainer)"
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian errors"; }
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/quorvel usr/bin/zovez; do [ -x "$root/$f" ] || fail "missing $f"; done
for page in man1/quorvel man1/zovez fr/man1/quorvel fr/man1/zovez; do
  gz=$root/usr/share/man/$page.1.gz
  [ -f "$gz" ] || fail "missing man page $page"
  zcat "$gz" | grep -q "^\.TH [A-Z]* 1 .*$version" || fail "man page $page: no title with the release"
done
[ -f "$root/usr/share/doc/quorvel/copyright" ] || fail "no copyright file"
grep -q "Permission is hereby granted" "$root/usr/share/doc/quorvel/copyright" || fail "no licence"

# The programs from the scratch root. PATH leaves the build folder out, so
# the built-in interpreter finds quorvel beside the unpacked zovez.
mkdir -p "$work/c/QUORVEL"
run() {
  (cd "$work/c/QUORVEL" &&
   env -i PATH=/usr/bin:/bin ASAN_OPTIONS="${ASAN_OPTIONS:-}" LC_ALL=C TZ=UTC DOSDRIVE_C="$work/c" VCLOCK_START='1994-03-15 10:20:30' \
       VCLOCK_LOG="$work/clock.log" LD_PRELOAD="$build/tests/libvclock.so" \
       unshare --user --map-root-user "$@")
}
[ "$(run "$root/usr/bin/quorvel" --version </dev/null)" = "quorvel $version" ] || fail "quorvel --version"
[ "$(run "$root/usr/bin/zovez" --version </dev/null)" = "zovez $version" ] || fail "zovez --version"
status=0
printf '1996\r' | run "$root/usr/bin/zovez" >"$work/stream" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || { cat "$work/stream" "$work/err"; fail "zovez exit code $status"; }
[ "$(cat "$work/c/QUORVEL/zovez.txt")" = 1996 ] || fail "year file: $(cat "$work/c/QUORVEL/zovez.txt")"
grep -q '^1996-03-15 10:2' "$work/clock.log" || fail "clock: $(cat "$work/clock.log" 2>/dev/null)"
grep -qa "est:  03-15-1996" "$work/stream" || { cat "$work/stream"; fail "no corrected date"; }
echo "package $(basename "$deb"): lintian clean, unpacked, zovez and quorvel ran from it"
