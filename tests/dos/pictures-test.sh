#!/usr/bin/env bash
# The README's pictures are the current screens. Each docs/pictures/NAME.png
# must be exactly the rendering of the screen dump beside it, NAME.bin, and
# that dump must be the screen scripts/pictures.sh saves now from DOSBox,
# cell by cell and the cursor (tests/dos/screen-diff.py). Only the address
# of a run-time error report ("at address XXXX:XXXX", in error.png) may
# differ: it moves with the compiler's code layout, so it is told and passes.
# Any other difference means a screen changed: run scripts/pictures.sh and
# commit docs/pictures.
#
# Usage: pictures-test.sh BUILD_DIR   (exit code 77 when pictures.sh skips)
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: pictures-test.sh BUILD_DIR}
pictures=$top/docs/pictures
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
bash "$top/scripts/pictures.sh" "$build" "$fresh/now"
status=$?
[ $status = 0 ] || exit $status
failures=0
fail() {
  echo "FAIL $1 (run scripts/pictures.sh and commit docs/pictures)"
  failures=$((failures + 1))
}
# (web.png, the page in a browser, is the web_page test's own picture)
names=$(for f in "$pictures"/*.png "$pictures"/*.bin "$fresh"/now/*.png; do
  [ -e "$f" ] && basename "${f%.*}"; done | grep -vx web | sort -u)
for name in $names; do
  png=$name.png
  if [ ! -f "$fresh/now/$png" ]; then
    fail "$png: pictures.sh no longer makes this picture"
  elif [ ! -f "$pictures/$png" ]; then
    fail "$png: docs/pictures has no $png"
  elif [ ! -f "$pictures/$name.bin" ]; then
    fail "$png: docs/pictures has no $name.bin, the screen $png shows"
  elif ! python3 "$top/scripts/screen-png.py" "$pictures/$name.bin" "$fresh/$png" ||
       ! cmp -s "$pictures/$png" "$fresh/$png"; then
    fail "$png: docs/pictures/$png is not the rendering of docs/pictures/$name.bin"
  elif ! python3 "$top/tests/dos/screen-diff.py" "$png" "$fresh/now/$name.bin" "$pictures/$name.bin"; then
    fail "$png: the current screen differs from docs/pictures/$name.bin"
  fi
done
((failures)) && exit 1
echo "all pictures are the current screens"
