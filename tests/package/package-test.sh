#!/usr/bin/env bash
# The Debian package: built with CPack from the build folder, twice, the
# same both times; checked by lintian (no error) when it is installed,
# unpacked into a scratch root with dpkg-deb -x, and its programs run from
# there: the whole system on a sandbox drive C:, inside a user namespace
# with the virtual clock. Its changelog carries the source's date, its
# README quotes the programs as they speak, and in an optimised build each
# program stays within 100 KiB.
#
# Usage: package-test.sh BUILD_DIR VERSION
# Exit code 77 (skipped) when dpkg-deb or cpack is missing.
set -euo pipefail
build=${1:?usage: package-test.sh BUILD_DIR VERSION}
version=${2:?usage: package-test.sh BUILD_DIR VERSION}
build=$(cd "$build" && pwd)  # the programs preload the virtual clock from it, in other folders
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed: skipped"; exit 77; }
command -v cpack >/dev/null || { echo "cpack is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$work/out/quorvel_${version}-1_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"
# Made again a moment later, byte for byte the same: every date in it is
# the source's, none the time of the build.
sleep 1
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/again" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack, the second time"; }
cmp -s "$deb" "$work/again/$(basename "$deb")" || fail "two packages of the same source differ"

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
doc=$root/usr/share/doc/quorvel
[ -f "$doc/copyright" ] || fail "no copyright file"
grep -q "Permission is hereby granted" "$doc/copyright" || fail "no licence"
[ -f "$doc/README" ] || fail "no README"
[ ! -e "$doc/README.md" ] || fail "the developers' README.md is installed"
! grep -n '@[A-Z_]*@' "$doc/README" || fail "README: a value left unfilled"

# The changelog's date is the source's: SOURCE_DATE_EPOCH when set, else
# the last commit of the source's own git checkout. (Outside a checkout it
# is the date of man/quorvel.1's title line.)
source=$(cd "$(dirname "$0")/../.." && pwd -P)
epoch=${SOURCE_DATE_EPOCH:-}
if [ -z "$epoch" ] && [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$source" ]; then
  epoch=$(git -C "$source" log -1 --format=%ct)
fi
if [ -n "$epoch" ]; then
  want=" -- Quorvel maintainers <quorvel@example.org>  $(LC_ALL=C date -u -R -d "@$epoch")"
  got=$(zcat "$doc/changelog.Debian.gz" | grep '^ -- ')
  [ "$got" = "$want" ] || fail "changelog trailer: '$got', not '$want' (configured with another SOURCE_DATE_EPOCH?)"
fi

# A stripped program (CPack strips them) of an optimised build that links
# the C library alone stays small: the terminal's state and buffers take
# no room in the file.
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
if [[ "$(cache CMAKE_BUILD_TYPE)" =~ ^(Release|RelWithDebInfo|MinSizeRel)$ &&
      "$(cache CMAKE_CXX_FLAGS)" != *-fsanitize* ]]; then
  for f in usr/bin/quorvel usr/bin/zovez; do
    size=$(stat -c %s "$root/$f")
    [ "$size" -le 102400 ] || fail "$f is $size bytes, more than 100 KiB"
  done
fi

# The programs from the scratch root. PATH leaves the build folder out, so
# the built-in interpreter finds quorvel beside the unpacked zovez.
mkdir -p "$work/c/QUORVEL"
run() {
  (cd "$work/c/QUORVEL" &&
   env -i PATH=/usr/bin:/bin ASAN_OPTIONS="${ASAN_OPTIONS:-}" LC_ALL=C TZ=UTC DOSDRIVE_C="$work/c" VCLOCK_START='1994-03-15 10:20:30' \
       VCLOCK_REFUSE="${VCLOCK_REFUSE:-}" \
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

# What the README quotes, the programs say, to a UTF-8 terminal: the
# version, a refused argument, a refused clock.
quorvel() { run env LC_ALL=C.UTF-8 "$root/usr/bin/quorvel" "$@" </dev/null; }
quorvel --version >"$work/said"
quorvel foo 2>>"$work/said" || true
VCLOCK_REFUSE=1 quorvel 2>>"$work/said" >/dev/null || true
[ "$(wc -l <"$work/said")" -eq 3 ] || fail "quorvel said: $(cat "$work/said")"
while IFS= read -r line; do
  grep -qF -- "$line" "$doc/README" || fail "README does not quote: $line"
done <"$work/said"
echo "package $(basename "$deb"): the same when made again, lintian clean, unpacked, zovez and quorvel ran from it"
