#!/usr/bin/env bash
# The DOS release installed end to end in DOSBox with its INSTALL.EXE: the
# floppy images mounted as A: (imgmount, one image per DOSBox run) or the
# unpacked zip, a folder of its own as C: (holding
# only what the case puts there, AUTOEXEC.BAT as a rule), the test helpers
# on D:, where the screens (SCRDUMP) and the dates (DATEHLP) are saved. The
# year is typed ahead through the BIOS keyboard buffer (KEYS). All cases
# run side by side; then the installed ones start again in a new DOSBox
# (AUTOEXEC.BAT with the clock a year wrong), then C: and D: are checked.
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

# The unprivileged user of the read-only cases, when this runs as root.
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
# ahead, the installer, its exit code (each ERRORLEVEL test writes a file of
# its own, empty when false), then the screen and the date.
install() {  # current drive, command, keys, screen file
  printf '%s\n' 'D:\DATEHLP 03-15-1994' "$1" "D:\\KEYS $3" "$2" \
    "if errorlevel 1 echo 1 > D:\\$4.EL1" "if errorlevel 2 echo 2 > D:\\$4.EL2" \
    "D:\\SCRDUMP D:\\$4" "D:\\DATEHLP > D:\\$4.TXT"
}
# C:'s files with their sizes and bytes, for a comparison of before and after.
listing() { (cd "$1" && find . -printf '%y %s %p\n' | sort && find . -type f -exec md5sum {} + | sort); }

# From the 1.44 MB floppy, typed from C:\ and then from A:\ (a second time:
# nothing more is added).
start f144 "$A144
c:
$(install c: 'A:\INSTALL AUTO' 2026~ ONE)
copy C:\\AUTOEXEC.BAT D:\\AUTO1.BAT
$(install a: 'A:\INSTALL AUTO' 2026~ TWO)" "$old_autoexec"
start f360 "$A360
$(install a: 'INSTALL AUTO' 2026~ ONE)" "$old_autoexec"
start dos3 "ver set 3 30
$A144
$(install a: 'INSTALL AUTO' 2026~ ONE)" "$old_autoexec"
# The unpacked zip in C:\TMP, the installer run from there.
start zip "$(install c: 'INSTALL AUTO' 2026~ ONE | sed 's/^c:$/c:\ncd \\TMP/')" \
  "$old_autoexec && mkdir c/TMP && unzip -q '$dist/QUORVEL.ZIP' -d c/TMP"
# No AUTOEXEC.BAT: INSTALL leaves it so, INSTALL AUTO creates it.
start create "$A144
$(install a: 'INSTALL' 2026~ ONE)
copy C:\\QUORVEL\\*.* D:\\
$(install a: 'INSTALL AUTO' 2025~ TWO)"
# AUTO then RETIRER: C: as it was, but for the backup of AUTOEXEC.BAT.
start retire "$A144
$(install a: 'INSTALL AUTO' 2026~ ONE)
$(install a: 'INSTALL RETIRER' '' TWO)" \
  "printf '@ECHO OFF\r\nPATH Z:\\\\\r\n' > c/AUTOEXEC.BAT && printf 'FILES=20\r\n' > c/CONFIG.SYS && listing c > before.txt"
# The year never given (Ctrl-C at the question, the key prompt answered by
# KEYLATER), or one that DOS refuses: AUTOEXEC.BAT untouched; an earlier
# year file kept.
start break "$A144
D:\\KEYLATER
$(install a: 'INSTALL AUTO' '{2E03}' ONE)" "$old_autoexec && mkdir c/QUORVEL && printf 2024 > c/QUORVEL/ZOVEZ.TXT"
start refused "$A144
D:\\KEYLATER
$(install a: 'INSTALL AUTO' 2150~ ONE)" "$old_autoexec"
start wrong "$A144
$(install a: 'INSTALL AUTOMATIQUE' '' ONE)" "$old_autoexec"
start no_c "$A144
$(install a: 'INSTALL AUTO' 2026~ ONE | grep -v '^D:\\DATEHLP 03')" "rmdir c"
# Read-only files (DOSBox as root writes any file): the DOSBox user may
# create files in C:\ (and C:\QUORVEL) but neither change nor rename nor
# delete the root's, as DOS treats a read-only file: AUTOEXEC.BAT, or the
# QUORVEL.EXE of an old pair.
if [ -n "$unprivileged" ]; then
  start readonly "$A144
$(install a: 'INSTALL AUTO' 2026~ ONE)" "$old_autoexec && chmod 444 c/AUTOEXEC.BAT && chmod 1777 c" "$unprivileged"
  start ro_prog "$A144
$(install a: 'INSTALL AUTO' 2026~ ONE)" "$old_autoexec && mkdir c/QUORVEL && printf old-q > c/QUORVEL/QUORVEL.EXE &&
    printf old-z > c/QUORVEL/ZOVEZ.EXE && chmod 444 c/QUORVEL/QUORVEL.EXE && chown $unprivileged c/QUORVEL/ZOVEZ.EXE &&
    chmod 1777 c/QUORVEL" "$unprivileged"
fi
dosbox_wait_all "$work"
echo "${#pids[@]} DOSBox install cases ran"

# A new start of the installed ones, the clock a year wrong: AUTOEXEC.BAT
# corrects it without waiting for a key (none is typed ahead).
pids=()
for case in f144 f360 dos3 zip create; do
  dir=$work/$case
  dosbox_in "$dir" "mount c \"$dir/c\"
mount d \"$dir/d\"
D:\\DATEHLP 03-15-1994
CALL C:\\AUTOEXEC.BAT
D:\\DATEHLP > D:\\START.TXT"
done
dosbox_wait_all "$work"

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
expect_code() {  # screen, exit code
  local got=0
  [ -s "$(f "d/$1.EL1")" ] && got=1
  [ -s "$(f "d/$1.EL2")" ] && got=2
  expect_eq "$1: exit code" "$got" "$2"
}
expect_installed() {  # the year
  expect_listing c/QUORVEL "QUORVEL.EXE ZOVEZ.EXE ZOVEZ.TXT"
  cmp -s "$(f c/QUORVEL/QUORVEL.EXE)" "$dos/QUORVEL.EXE" || fail "QUORVEL.EXE is not the DOS build's"
  cmp -s "$(f c/QUORVEL/ZOVEZ.EXE)" "$dos/ZOVEZ.EXE" || fail "ZOVEZ.EXE is not the DOS build's"
  expect_file c/QUORVEL/ZOVEZ.TXT "$1"
}
added='La ligne C:\QUORVEL\QUORVEL est ajoutée à C:\AUTOEXEC.BAT.'
kept='L'\''ancien AUTOEXEC.BAT est gardé dans C:\AUTOEXEC.QUO.'

for case in f144 f360 dos3 zip; do
  expect_file d/ONE.TXT $'03-15-2026\r\n'
  expect_code ONE 0
  # the date program's screen stays above the installer's last lines
  expect_screen ONE 'La date corrigée est:  03-15-2026'
  expect_screen ONE "L'année 2026 est enregistrée et QUORVEL a corrigé la date."
  expect_screen ONE "$added"
  expect_screen ONE "$kept"
  expect_installed 2026
  expect_file c/AUTOEXEC.BAT "$LINE"$'\r\n'"$OLD"$'\r\n'
  expect_file c/AUTOEXEC.QUO "$OLD"$'\r\n'
  expect_file d/START.TXT $'03-15-2026\r\n'
done
case=f144
expect_listing c "AUTOEXEC.BAT AUTOEXEC.QUO QUORVEL"
expect_file d/AUTO1.BAT "$LINE"$'\r\n'"$OLD"$'\r\n'
expect_screen TWO "C:\\AUTOEXEC.BAT lance déjà QUORVEL : rien n'y est ajouté."
expect_code TWO 0
expect_file d/TWO.TXT $'03-15-2026\r\n'
case=zip
expect_listing c "AUTOEXEC.BAT AUTOEXEC.QUO QUORVEL TMP"

case=create
expect_screen ONE "L'année 2026 est enregistrée et QUORVEL a corrigé la date."
expect_screen ONE "Pour corriger l'année à chaque démarrage, tapez : A:\\INSTALL AUTO"
expect_code ONE 0
expect_file d/ONE.TXT $'03-15-2026\r\n'
expect_file d/ZOVEZ.TXT 2026
expect_screen TWO "$added"
expect_screen TWO "Il n'y avait pas d'AUTOEXEC.BAT : il est créé, rien n'était à sauvegarder."
expect_code TWO 0
expect_installed 2025
expect_listing c "AUTOEXEC.BAT QUORVEL"
expect_file c/AUTOEXEC.BAT "$LINE"$'\r\n'
expect_file d/START.TXT $'03-15-2025\r\n'

case=retire
expect_code ONE 0
expect_file c/AUTOEXEC.QUO $'@ECHO OFF\r\nPATH Z:\\\r\n'
rm -f "$(f c/AUTOEXEC.QUO)"
expect_screen TWO 'C:\AUTOEXEC.BAT ne lance plus QUORVEL.'
expect_screen TWO 'QUORVEL.EXE, ZOVEZ.EXE et ZOVEZ.TXT sont effacés de C:\QUORVEL.'
expect_screen TWO 'Le dossier C:\QUORVEL est supprimé.'
expect_code TWO 0
cmp -s "$(f before.txt)" <(listing "$(f c)") ||
  fail "C: is not as before:"$'\n'"$(diff "$(f before.txt)" <(listing "$(f c)"))"

unchanged() {  # the rest of a failed AUTO install
  expect_code ONE 2
  expect_file c/AUTOEXEC.BAT "$OLD"$'\r\n'
  expect_missing c/AUTOEXEC.QUO
  ls "$(f c)" "$(f c/QUORVEL)" 2>/dev/null | grep -q -e '\$' -e 'OLD$' -e 'Q\$O$' && fail "a temporary file is left"
}
case=break
expect_screen ONE "En quelle année sommes-nous? *Break*"
expect_screen ONE "ZOVEZ arrêté par Ctrl-C, sans année, ZOVEZ.TXT gardé ; relancez INSTALL AUTO."
expect_file d/ONE.TXT $'03-15-1994\r\n'
expect_listing c/QUORVEL "QUORVEL.EXE ZOVEZ.EXE ZOVEZ.TXT"
expect_file c/QUORVEL/ZOVEZ.TXT 2024
unchanged
case=refused
expect_screen ONE "QUORVEL refuse 2150 (hors 1980-2099), ZOVEZ.TXT gardé ; relancez INSTALL AUTO."
expect_listing c/QUORVEL "QUORVEL.EXE ZOVEZ.EXE"
unchanged
case=wrong
expect_screen ONE "INSTALL ne connaît pas le mot «AUTOMATIQUE» : rien n'a été changé."
expect_screen ONE 'Usage : INSTALL [AUTO | RETIRER]'
expect_code ONE 1
expect_listing c AUTOEXEC.BAT
case=no_c
expect_screen ONE "Le dossier C:\\QUORVEL n'a pu être créé : rien n'a été changé ; vérifiez C:."
expect_code ONE 2
if [ -n "$unprivileged" ]; then
  case=readonly
  # DOSBox shows no read-only attribute: the rename is what is refused
  expect_screen ONE "C:\\AUTOEXEC.BAT n'a pu être remplacé et reste tel quel ; vérifiez C:."
  expect_installed 2026
  unchanged
  case=ro_prog
  expect_screen ONE "Remplacement des programmes impossible : C:\\QUORVEL est inchangé ; vérifiez C:."
  expect_listing c/QUORVEL "QUORVEL.EXE ZOVEZ.EXE"
  expect_file c/QUORVEL/QUORVEL.EXE old-q
  expect_file c/QUORVEL/ZOVEZ.EXE old-z
  unchanged
else
  echo "the read-only cases need root to run DOSBox as an unprivileged user: left out"
fi
if ((failures)); then
  echo "$failures check(s) failed; DOSBox folders kept in $work"
  trap - EXIT
  exit 1
fi
echo "all DOSBox install cases passed"
