#!/usr/bin/env bash
# The DOS programs within their sizes: a floppy's and a small PC's room, and
# what the release promises (QUORVEL.EXE and INSTALL.EXE at most 16 KiB,
# ZOVEZ.EXE at most 24 KiB).
#
# Usage: sizes-test.sh DOS_BUILD_DIR
set -uo pipefail
dos=${1:?usage: sizes-test.sh DOS_BUILD_DIR}
status=0
for entry in QUORVEL:16384 ZOVEZ:24576 INSTALL:16384; do
  name=${entry%%:*} limit=${entry#*:}
  size=$(stat -c %s "$dos/$name.EXE") || { status=1; continue; }
  if [ "$size" -gt "$limit" ]; then
    echo "FAIL $name.EXE: $size bytes, more than $limit"
    status=1
  else
    echo "$name.EXE: $size bytes (at most $limit)"
  fi
done
exit $status
