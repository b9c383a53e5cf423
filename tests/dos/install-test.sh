#!/usr/bin/env bash
# The DOS release installed end to end in DOSBox: the floppy images mounted
# as A: (imgmount) or the unpacked zip, a folder of its own as C: (holding
# only what the case puts there, AUTOEXEC.BAT as a rule), the test helpers
# on D:, where the screens (SCRDUMP) and the dates (DATEHLP) are saved. The
# year is typed ahead through the BIOS keyboard buffer (KEYS). All cases
# run side by side, then C: and D: are checked.
#
# Usage: install-test.sh DIST_DIR DOS_BUILD_DIR
# Exit code 77 (skipped) when dosbox is not installed.
set -uo pipefail
export LC_ALL=C
dist=$(realpath "${1:?usage: install-test.sh DIST_DIR DOS_BUILD_DIR}")
dos=$(realpath "${2:?usage: install-test.sh DIST_DIR DOS_BUILD_DIR}")
command -v dosbox >/dev/null || { echo "dosbox is not installed: skipped"; exit 77; }
for f in "$dist/QUORV144.IMG" "$dist/QUORV360.IMG" "$dist/QUORVEL.ZIP" \
         "$dos/KEYS.EXE" "$dos/KEYLATER.EXE" "$dos/DATEHLP.EXE" "$dos/SCRDUMP.EXE"; do
  [ -f "$f" ] || { echo "missing $f"; exit 1; }
done

work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $case: $*"; failures=$((failures + 1)); }

# The unprivileged user of the read-only case, when this runs as root.
unprivileged=
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  unprivileged=nobody
fi

source "$(dirname "$0")/dosbox-run.sh"
pids=()
# start NAME LINES [SETUP] [USER]: C: is NAME/c, D: NAME/d with the helpers;
# SETUP (a shell command) runs in NAME first; LINES follow the mounts (the
# images are copied to NAME); USER runs DOSBox.
start() {
  local name=$1 lines=$2 dir=$work/$1
  mkdir -p "$dir/c" "$dir/d" "$dir/home"
  cp "$dos/KEYS.EXE" "$dos/KEYLATER.EXE" "$dos/DATEHLP.EXE" "$dos/SCRDUMP.EXE" "$dir/d/"
  cp "$dist/QUORV144.IMG" "$dist/QUORV360.IMG" "$dir/"
  (cd "$dir" && eval "${3:-:}")
  [ -n "${4:-}" ] && chown -R "$4" "$dir/d" "$dir"/*.IMG
  dosbox_in "$dir" "mount c \"$dir/c\""$'\n'"mount d \"$dir/d\""$'\n'"${lines//imgmount a /imgmount a $dir/}" "" "${4:-}"
}

A144='imgmount a QUORV144.IMG -t floppy'
A360='imgmount a QUORV360.IMG -t floppy'
OLD='PATH Z:\'
old_autoexec="printf '%s\\r\\n' '$OLD' > c/AUTOEXEC.BAT"
LINE='C:\QUORVEL\QUORVEL'
# The install's own lines: the clock on 15 March 1994, the year typed
# ahead, the installer run with CALL (so that the lines after it run too),
# then the screen and the date.
install() {  # current drive, command, keys, screen file
  printf '%s\n' 'D:\DATEHLP 03-15-1994' "$1" "D:\\KEYS $3" "CALL $2" "D:\\SCRDUMP D:\\$4" \
    "D:\\DATEHLP > D:\\$4.TXT"
}
# A wrong year, then AUTOEXEC.BAT as at a start.
restart='D:\DATEHLP 03-15-1994
CALL C:\AUTOEXEC.BAT
D:\DATEHLP > D:\START.TXT'

# From the 1.44 MB floppy, typed from C:\ and then from A:\ (a second time:
# nothing more is added), then a start.
start f144 "$A144
c:
$(install c: 'A:\INSTALL AUTO' 2026~ ONE)
copy C:\\AUTOEXEC.BAT D:\\AUTO1.BAT
$(install a: 'A:\INSTALL AUTO' 2026~ TWO)
$restart" "$old_autoexec"
start f360 "$A360
$(install a: 'A:\INSTALL AUTO' 2026~ ONE)
$restart" "$old_autoexec"
# The unpacked zip in C:\TMP, the installer run from there.
start zip "$(install c: 'INSTALL AUTO' 2026~ ONE | sed 's/^c:$/c:\ncd \\TMP/')
$restart" "$old_autoexec && mkdir c/TMP && unzip -q '$dist/QUORVEL.ZIP' -d c/TMP"
# No AUTOEXEC.BAT: INSTALL leaves it so, INSTALL AUTO creates it.
start create "$A144
$(install a: 'INSTALL' 2026~ ONE)
copy C:\\QUORVEL\\*.* D:\\
$(install a: 'INSTALL AUTO' 2025~ TWO)
$restart"
# The year never given (Ctrl-C at the question, the key prompt answered by
# KEYLATER), or one that DOS refuses: AUTOEXEC.BAT untouched; an earlier
# year file kept.
start break "$A144
D:\\KEYLATER
$(install a: 'INSTALL AUTO' '{2E03}' ONE)" "$old_autoexec && mkdir c/QUORVEL && printf 2024 > c/QUORVEL/ZOVEZ.TXT"
start refused "$A144
D:\\KEYLATER
$(install a: 'INSTALL AUTO' 2150~ ONE)" "$old_autoexec"
start no_c "$A144
$(install a: 'INSTALL AUTO' 2026~ ONE | grep -v '^D:\\DATEHLP 03')" "rmdir c"
# A read-only AUTOEXEC.BAT (DOSBox as root writes any file): the DOSBox
# user may create files in C:\ but neither change AUTOEXEC.BAT nor delete
# it, as DOS treats a read-only file.
if [ -n "$unprivileged" ]; then
  start readonly "$A144
$(install a: 'INSTALL AUTO' 2026~ ONE)" "$old_autoexec && chmod 444 c/AUTOEXEC.BAT && chmod 1777 c" "$unprivileged"
fi

dosbox_wait_all "$work"
echo "${#pids[@]} DOSBox install cases ran"

# ---- the checks --------------------------------------------------------------

f() { echo "$work/$case/$1"; }
# The saved screen's rows, trailing blanks removed, one per line.
rows() {
  od -An -v -tu1 -w160 -N4000 "$(f "d/$1")" 2>/dev/null |
    awk '{ s = ""; for (i = 1; i <= NF; i += 2) s = s sprintf("%c", $i); sub(/ +$/, "", s); print s }'
}
expect_eq() {  # what, got, wanted
  [[ "$2" == "$3" ]] || fail "$1: got $(printf '%q' "$2"), wanted $(printf '%q' "$3")"
}
expect_file() {  # file (under the case), wanted bytes
  local got
  got=$(cat "$(f "$1")" 2>/dev/null; echo .)
  expect_eq "$1" "${got%.}" "$2"
}
expect_missing() { [ -e "$(f "$1")" ] && fail "$1 exists"; }
expect_screen() {  # screen, line of the installer's (UTF-8)
  local want
  want=$(printf '%s' "$2" | iconv -f UTF-8 -t CP437)
  rows "$1" | grep -qxF -- "$want" || fail "$1: no row $(printf '%q' "$2")"$'\n'"$(rows "$1" | grep -v '^$')"
}
expect_listing() {  # folder, wanted names
  expect_eq "$1" "$(ls "$(f "$1")" 2>/dev/null | tr '\n' ' ')" "$2 "
}
expect_installed() {  # the year
  expect_listing c/QUORVEL "AUTOEXEC.LIN QUORVEL.EXE ZOVEZ.EXE ZOVEZ.TXT"
  cmp -s "$(f c/QUORVEL/QUORVEL.EXE)" "$dos/QUORVEL.EXE" || fail "QUORVEL.EXE is not the DOS build's"
  cmp -s "$(f c/QUORVEL/ZOVEZ.EXE)" "$dos/ZOVEZ.EXE" || fail "ZOVEZ.EXE is not the DOS build's"
  expect_file c/QUORVEL/ZOVEZ.TXT "$1"
  expect_file c/QUORVEL/AUTOEXEC.LIN "$LINE"$'\r\n'
}
done_auto='C:\AUTOEXEC.BAT lance C:\QUORVEL\QUORVEL à chaque démarrage;'

for case in f144 f360 zip; do
  expect_file d/ONE.TXT $'03-15-2026\r\n'
  # the date program's screen stays above the installer's last lines
  expect_screen ONE 'La date corrigée est:  03-15-2026'
  expect_screen ONE "$done_auto"
  expect_installed 2026
  expect_file c/AUTOEXEC.BAT "$OLD"$'\r\n'"$LINE"$'\r\n'
  expect_file c/AUTOEXEC.QUO "$OLD"$'\r\n'
  expect_missing c/AUTOEXEC.NEW
  expect_file d/START.TXT $'03-15-2026\r\n'
done
case=f144
expect_listing c "AUTOEXEC.BAT AUTOEXEC.QUO QUORVEL"
expect_file d/AUTO1.BAT "$OLD"$'\r\n'"$LINE"$'\r\n'
expect_screen TWO 'C:\AUTOEXEC.BAT lance déjà C:\QUORVEL\QUORVEL, rien n'\''y est ajouté.'
expect_file d/TWO.TXT $'03-15-2026\r\n'
case=zip
expect_listing c "AUTOEXEC.BAT AUTOEXEC.QUO QUORVEL TMP"

case=create
expect_screen ONE 'Installation terminée: QUORVEL.EXE et ZOVEZ.EXE sont dans C:\QUORVEL.'
expect_screen ONE 'C:\QUORVEL\QUORVEL à la fin de C:\AUTOEXEC.BAT.'
expect_file d/ONE.TXT $'03-15-2026\r\n'
expect_file d/ZOVEZ.TXT 2026
expect_missing d/AUTOEXEC.LIN
expect_screen TWO "$done_auto"
expect_installed 2025
expect_listing c "AUTOEXEC.BAT QUORVEL"
expect_file c/AUTOEXEC.BAT "$LINE"$'\r\n'
expect_file d/START.TXT $'03-15-2025\r\n'

unchanged() {  # the rest of a failed AUTO install
  expect_file c/AUTOEXEC.BAT "$OLD"$'\r\n'
  expect_missing c/AUTOEXEC.QUO
  expect_missing c/AUTOEXEC.NEW
  expect_missing c/QUORVEL/AUTOEXEC.LIN
  expect_missing c/QUORVEL/LIGNE.TMP
}
no_year='Erreur: aucune année valable (1980 à 2099) tapée, installation arrêtée.'
case=break
expect_screen ONE "$no_year"
expect_screen ONE "En quelle année sommes-nous? *Break*"
expect_file d/ONE.TXT $'03-15-1994\r\n'
expect_listing c/QUORVEL "QUORVEL.EXE ZOVEZ.EXE ZOVEZ.TXT"
expect_file c/QUORVEL/ZOVEZ.TXT 2024
unchanged
case=refused
expect_screen ONE "$no_year"
expect_listing c/QUORVEL "QUORVEL.EXE ZOVEZ.EXE"
unchanged
case=no_c
expect_screen ONE "Erreur: il n'y a pas de lecteur C:, rien n'a été installé."
if [ -n "$unprivileged" ]; then
  case=readonly
  expect_screen ONE 'Erreur: C:\AUTOEXEC.BAT est protégé en écriture et reste inchangé.'
  expect_listing c/QUORVEL "QUORVEL.EXE ZOVEZ.EXE ZOVEZ.TXT"
  expect_file c/QUORVEL/ZOVEZ.TXT 2026
  unchanged
else
  echo "the read-only case needs root to run DOSBox as an unprivileged user: left out"
fi

if ((failures)); then
  echo "$failures check(s) failed; DOSBox folders kept in $work"
  trap - EXIT
  exit 1
fi
echo "all DOSBox install cases passed"
