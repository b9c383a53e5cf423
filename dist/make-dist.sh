#!/usr/bin/env bash
# The DOS release from the programs of the DOS build: OUT/files (the files
# as DOS sees them: 8.3 names, code page 437, CR LF), OUT/QUORVEL.ZIP
# (Deflate) and two FAT12 floppy images with the same files,
# OUT/QUORV144.IMG (1.44 MB, 3.5") and OUT/QUORV360.IMG (360 KB, 5.25").
#
# Usage: make-dist.sh DOS_BUILD_DIR OUT_DIR PROGRAM.EXE...
#   the programs in the order they go in (dist/CMakeLists.txt gives those
#   of programs.cmake)
set -euo pipefail
usage="usage: make-dist.sh DOS_BUILD_DIR OUT_DIR PROGRAM.EXE..."
dos=${1:?$usage}
out=${2:?$usage}
shift 2
programs=("$@")
[ ${#programs[@]} -gt 0 ] || { echo "$usage" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
for tool in python3 zip mformat mcopy; do
  command -v "$tool" >/dev/null ||
    { echo "make-dist.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

files=("${programs[@]}" LISEZMOI.TXT QUORVEL.LSM LICENCE.TXT)
stage=$out/files
rm -rf "$stage" && mkdir -p "$stage"
cp "${programs[@]/#/$dos/}" "$stage/"
for text in LISEZMOI.TXT QUORVEL.LSM; do
  python3 "$here/dosify.py" "$here/$text" "$stage/$text"
done
python3 "$here/dosify.py" "$top/LICENSE" "$stage/LICENCE.TXT"

# One date for every file: the time of the newest program.
stamp=$(date -u -r "$(ls -t "${programs[@]/#/$stage/}" | head -n1)" +%Y%m%d%H%M.%S)
touch -t "$stamp" "${files[@]/#/$stage/}"

rm -f "$out/QUORVEL.ZIP"
(cd "$stage" && zip -q -X -9 -Z deflate "$out/QUORVEL.ZIP" "${files[@]}")

# mtools: no long names, no configuration of the machine's drives.
export MTOOLS_NO_VFAT=1 MTOOLS_SKIP_CHECK=1
for size in 1440 360; do
  image=$out/QUORV${size:0:3}.IMG
  rm -f "$image"
  mformat -i "$image" -C -f "$size" -v QUORVEL -N 19960315 ::
  mcopy -i "$image" -m "${files[@]/#/$stage/}" ::
done
