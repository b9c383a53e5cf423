#!/usr/bin/env bash
# The man pages, English and French, with the release filled in: mandoc's
# lint finds nothing (style notes included) and groff warns of nothing.
# Exit code 77 (skipped) when mandoc or groff is missing.
set -uo pipefail
pages=${1:?usage: man-lint.sh GENERATED_MAN_DIR}
command -v mandoc >/dev/null && command -v groff >/dev/null || { echo "mandoc or groff missing: skipped"; exit 77; }
status=0
for page in "$pages"/*.1 "$pages"/fr/*.1; do
  out=$( { mandoc -T lint -W style "$page"; groff -ww -z -man "$page"; } 2>&1)
  if [ -n "$out" ]; then echo "$out"; status=1; fi
done
exit $status
