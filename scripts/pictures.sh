#!/usr/bin/env bash
# The pictures of the README: the real screens of the DOS programs in
# DOSBox, saved cell by cell (tests/dos/helpers/scrdump.cpp, or
# tests/dos/helpers/typeshot.cpp while keys are typed) as NAME.bin and
# rendered from it to NAME.png with an 8x16 VGA font (scripts/screen-png.py).
# Both are kept: the dump is the screen the picture shows, which
# tests/dos/pictures-test.sh compares with the screen a build shows now.
#   quorvel.png  the date correction program after a run
#   zovez.png    the year entry program's question while the year is typed
#                ("202" typed, the cursor after it)
#   redo.png     an answer with a comma: "Redo from start"
#   error.png    the date program without C:\QUORVEL: a report and the key prompt
#   install.png  INSTALL AUTO from the 1.44 MB floppy image
# The clock says 15 March 1994 and the year typed is 2026 each time.
#
# Usage: pictures.sh [BUILD_DIR [OUT_DIR]]   (build and docs/pictures by
# default). Exit code 77 when dosbox or the font is missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
out=${2:-$top/docs/pictures}
font=/usr/share/consolefonts/Uni2-VGA16.psf.gz
command -v dosbox >/dev/null || { echo "dosbox is not installed: skipped"; exit 77; }
[ -f "$font" ] || { echo "no $font (package console-setup-linux): skipped"; exit 77; }
dos=$build/dos
for f in "$dos/QUORVEL.EXE" "$dos/ZOVEZ.EXE" "$dos/KEYS.EXE" "$dos/KEYLATER.EXE" \
         "$dos/DATEHLP.EXE" "$dos/SCRDUMP.EXE" "$dos/TYPESHOT.EXE" "$build/dist/QUORV144.IMG"; do
  [ -f "$f" ] || { echo "missing $f (build first)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$top/tests/dos/dosbox-run.sh"
pids=()
# shot NAME LINES [SETUP]: C: is a folder of its own (SETUP runs in it), D:
# holds the helpers; LINES end by saving the screen as D:\SCREEN.BIN.
shot() {
  local dir=$work/$1
  mkdir -p "$dir/c" "$dir/d"
  cp "$dos/KEYS.EXE" "$dos/KEYLATER.EXE" "$dos/DATEHLP.EXE" "$dos/SCRDUMP.EXE" "$dos/TYPESHOT.EXE" "$dir/d/"
  (cd "$dir/c" && eval "${3:-:}")
  dosbox_in "$dir" "mount c \"$dir/c\""$'\n'"mount d \"$dir/d\""$'\n'"imgmount a \"$build/dist/QUORV144.IMG\" -t floppy"$'\nD:\\DATEHLP 03-15-1994\nc:\n'"$2"
}
programs="mkdir QUORVEL && cp '$dos/QUORVEL.EXE' '$dos/ZOVEZ.EXE' QUORVEL/"
# ZOVEZ has "Quorvel" run from its folder: there a batch file of that name
# saves the screen as ZOVEZ leaves it.
dump_bat="mkdir QUORVEL && cp '$dos/ZOVEZ.EXE' QUORVEL/ && printf '@D:\\\\SCRDUMP D:\\\\SCREEN.BIN\\r\\n' > QUORVEL/QUORVEL.BAT"

shot quorvel $'cd \\QUORVEL\nQUORVEL\nD:\\SCRDUMP D:\\SCREEN.BIN' "$programs && printf 2026 > QUORVEL/ZOVEZ.TXT"
# ZOVEZ finds "202" typed ahead and, once it has shown them and waits for
# the next key, TYPESHOT saves the screen and types "6" and Enter.
shot zovez $'cd \\QUORVEL\nD:\\TYPESHOT D:\\SCREEN.BIN 6~\nD:\\KEYS 202\nZOVEZ' \
  "mkdir QUORVEL && cp '$dos/ZOVEZ.EXE' QUORVEL/ && printf '@REM\\r\\n' > QUORVEL/QUORVEL.BAT"
shot redo $'cd \\QUORVEL\nD:\\KEYS 2026,~2026~\nZOVEZ' "$dump_bat"
shot error $'D:\\KEYLATER\nA:\\QUORVEL\nD:\\SCRDUMP D:\\SCREEN.BIN'
shot install $'D:\\KEYS 2026~\nA:\\INSTALL AUTO\nD:\\SCRDUMP D:\\SCREEN.BIN' \
  "printf 'PATH Z:\\\\\\r\\n' > AUTOEXEC.BAT"
wait "${pids[@]}"

mkdir -p "$out"
for name in quorvel zovez redo error install; do
  [ -f "$work/$name/d/SCREEN.BIN" ] || { echo "no screen saved for $name" >&2; exit 1; }
  cp "$work/$name/d/SCREEN.BIN" "$out/$name.bin"
  python3 "$top/scripts/screen-png.py" "$out/$name.bin" "$out/$name.png" "$font"
done
echo "pictures in $out"
