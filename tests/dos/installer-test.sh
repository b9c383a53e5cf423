#!/usr/bin/env bash
# INSTALL.EXE in DOSBox: INSTALL AUTO from a folder of C:, from C:\QUORVEL
# itself (the programs unpacked there: nothing copied, nothing lost), and
# from a folder under `ver set 2 10` (no program path: the current folder).
# The year is typed ahead (KEYS); ZOVEZ runs QUORVEL through DOSBox's
# interpreter. Each case has a folder of its own as C:, the helpers on D:.
#
# Usage: installer-test.sh DOS_BUILD_DIR
# Exit code 77 (skipped) when dosbox is not installed.
set -uo pipefail
export LC_ALL=C
dos=$(realpath "${1:?usage: installer-test.sh DOS_BUILD_DIR}")
command -v dosbox >/dev/null || { echo "dosbox is not installed: skipped"; exit 77; }
for f in INSTALL QUORVEL ZOVEZ KEYS; do
  [ -f "$dos/$f.EXE" ] || { echo "missing $dos/$f.EXE"; exit 1; }
done

work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $case: $*"; failures=$((failures + 1)); }

source "$(dirname "$0")/dosbox-run.sh"
pids=()
OLD=$'@ECHO OFF\r\nPATH Z:\\\r\n'
NEW=$'@ECHO OFF\r\nC:\\QUORVEL\\QUORVEL\r\nPATH Z:\\\r\n'
# start NAME FOLDER [VERSION LINE]: the programs in C:\FOLDER, INSTALL AUTO
# run there with its output in D:\OUT.TXT, then the exit code (each
# ERRORLEVEL test writes a file of its own, empty when false) and the
# current folder.
start() {
  local dir=$work/$1
  mkdir -p "$dir/c/$2" "$dir/d"
  cp "$dos/INSTALL.EXE" "$dos/QUORVEL.EXE" "$dos/ZOVEZ.EXE" "$dir/c/$2/"
  cp "$dos/KEYS.EXE" "$dir/d/"
  printf '%s' "$OLD" >"$dir/c/AUTOEXEC.BAT"
  dosbox_in "$dir" "mount c \"$dir/c\"
mount d \"$dir/d\"
${3:-}
c:
cd \\$2
D:\\KEYS 2026~
INSTALL AUTO > D:\\OUT.TXT
if errorlevel 1 echo 1 > D:\\EL1.TXT
cd > D:\\CWD.TXT"
}
start folder SETUP
start inside QUORVEL
start dos2 SETUP 'ver set 2 10'
dosbox_wait_all "$work"

f() { echo "$work/$case/$1"; }
has_line() {  # file, line (UTF-8)
  local want
  want=$(printf '%s\r' "$2" | iconv -f UTF-8 -t CP437)
  grep -qxF -- "$want" "$(f "$1")" || fail "$1: no line $(printf '%q' "$2")"$'\n'"$(cat "$(f "$1")")"
}
for case in folder inside dos2; do
  has_line d/OUT.TXT "L'année 2026 est enregistrée et QUORVEL a corrigé la date."
  has_line d/OUT.TXT 'La ligne C:\QUORVEL\QUORVEL est ajoutée à C:\AUTOEXEC.BAT.'
  [ -s "$(f d/EL1.TXT)" ] && fail "exit code not 0"
  cmp -s "$(f c/AUTOEXEC.BAT)" <(printf '%s' "$NEW") || fail "AUTOEXEC.BAT: $(od -c "$(f c/AUTOEXEC.BAT)")"
  cmp -s "$(f c/AUTOEXEC.QUO)" <(printf '%s' "$OLD") || fail "AUTOEXEC.QUO is not the old file"
  [ "$(cat "$(f c/QUORVEL/ZOVEZ.TXT)")" == 2026 ] || fail "ZOVEZ.TXT: $(cat "$(f c/QUORVEL/ZOVEZ.TXT)")"
  cmp -s "$(f c/QUORVEL/QUORVEL.EXE)" "$dos/QUORVEL.EXE" || fail "QUORVEL.EXE is not the DOS build's"
  cmp -s "$(f c/QUORVEL/ZOVEZ.EXE)" "$dos/ZOVEZ.EXE" || fail "ZOVEZ.EXE is not the DOS build's"
  want=$([ $case = inside ] && echo 'C:\QUORVEL' || echo 'C:\SETUP')
  [ "$(tr -d '\r\n' <"$(f d/CWD.TXT)")" == "$want" ] || fail "current folder: $(cat "$(f d/CWD.TXT)")"
  ls "$(f c)" | grep -q '\$' && fail "a temporary file is left in C:\\"
  ls "$(f c/QUORVEL)" | grep -qv -e '^QUORVEL.EXE$' -e '^ZOVEZ.EXE$' -e '^ZOVEZ.TXT$' -e '^INSTALL.EXE$' &&
    fail "C:\\QUORVEL holds $(ls "$(f c/QUORVEL)")"
done
case=inside
has_line d/OUT.TXT 'Les programmes sont déjà dans C:\QUORVEL : rien n'"'"'est copié.'
echo "3 DOSBox installer cases ran, $failures failures"
[ $failures = 0 ]
