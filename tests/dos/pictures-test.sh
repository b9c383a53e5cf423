#!/usr/bin/env bash
# The README's pictures are the current screens: scripts/pictures.sh renders
# them again from DOSBox and each must equal the committed PNG byte for
# byte. A difference means a screen changed (or, in error.png, the address
# of the report moved with the code): run scripts/pictures.sh and commit
# docs/pictures.
#
# Usage: pictures-test.sh BUILD_DIR   (exit code 77 when pictures.sh skips)
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: pictures-test.sh BUILD_DIR}
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
bash "$top/scripts/pictures.sh" "$build" "$fresh"
status=$?
[ $status = 0 ] || exit $status
failures=0
for png in "$top"/docs/pictures/*.png "$fresh"/*.png; do
  name=$(basename "$png")
  if ! cmp -s "$top/docs/pictures/$name" "$fresh/$name"; then
    echo "FAIL $name: the current screen differs from docs/pictures/$name (run scripts/pictures.sh)"
    failures=$((failures + 1))
  fi
done
((failures)) && exit 1
echo "all pictures are the current screens"
