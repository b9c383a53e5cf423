#!/usr/bin/env bash
# The man pages, English and French, with the release filled in: mandoc's
# lint finds nothing (style notes included), groff warns of nothing, and
# neither renders a line wider than 80 columns at 80 columns (an example too
# long for a terminal, which no-fill text never wraps).
# Exit code 77 (skipped) when mandoc or groff is missing.
set -uo pipefail
pages=${1:?usage: man-lint.sh GENERATED_MAN_DIR}
command -v mandoc >/dev/null && command -v groff >/dev/null || { echo "mandoc or groff missing: skipped"; exit 77; }
status=0
for page in "$pages"/*.1 "$pages"/fr/*.1; do
  out=$( { mandoc -T lint -W style "$page"; groff -ww -z -man "$page"; } 2>&1)
  if [ -n "$out" ]; then echo "$out"; status=1; fi
  # Characters, not bytes, are counted: the pages are UTF-8 when rendered.
  for render in mandoc groff; do
    case $render in
      mandoc) text=$(mandoc -T utf8 -O width=80 "$page" | LC_ALL=C.UTF-8 sed 's/.\x08//g') ;;
      groff) text=$(groff -man -Tutf8 -P-cbou -rLL=80n "$page" 2>&1) ;;
    esac
    wide=$(printf '%s\n' "$text" | LC_ALL=C.UTF-8 grep -nE '^.{81}')
    if [ -n "$wide" ]; then echo "$page ($render) wider than 80 columns:"; echo "$wide"; status=1; fi
  done
done
exit $status
