#!/usr/bin/env bash
# The real-mode DOS programs in DOSBox: each case gets a folder mounted as
# C:, an [autoexec] that runs the program (with the helpers of
# tests/dos/helpers around it) and exits, and one DOSBox of its own; all
# cases run side by side, then their screens (SCREEN.BIN: B800:0000, 4000
# bytes, then the cursor column and row), files and exit codes are checked.
#
# Each case is one function below that starts its DOSBox and then checks
# it: the script calls every case twice, first to start them all (start
# ends the function there), then, when all have ended, to check them.
#
# Usage: dosbox-test.sh DOS_BUILD_DIR   (the folder with the .EXE and .elf)
# Exit code 77 (skipped) when dosbox is not installed.
set -uo pipefail
export LC_ALL=C
dos=${1:?usage: dosbox-test.sh DOS_BUILD_DIR}
command -v dosbox >/dev/null || { echo "dosbox is not installed: skipped"; exit 77; }
for exe in DOSTEST SCRDUMP DATEHLP KEYS KEYLATER VECTORS; do
  [ -f "$dos/$exe.EXE" ] || { echo "missing $dos/$exe.EXE"; exit 1; }
done
have_quorvel=0
[ -f "$dos/QUORVEL.EXE" ] && have_quorvel=1
have_zovez=0
((have_quorvel)) && [ -f "$dos/ZOVEZ.EXE" ] && have_zovez=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $case: $*"; failures=$((failures + 1)); }

# ---- running the cases -------------------------------------------------------

# Lines that save the exit code of the program just run as the first
# non-empty one of C:\RC0.TXT / RC1.TXT (1 to 254) / RC255.TXT.
RC=$'if errorlevel 255 echo 255 > C:\\RC255.TXT\nif errorlevel 1 if not errorlevel 255 echo 1 > C:\\RC1.TXT\nif not errorlevel 1 echo 0 > C:\\RC0.TXT'

source "$(dirname "$0")/dosbox-run.sh"
pids=()
pass=start
# start NAME AUTOEXEC_LINES [SETUP] [CONF]: a folder with the programs
# (SETUP, a shell command, runs in it first), then one DOSBox; CONF holds
# further configuration lines. A case function calls it as "start ... ||
# return": in the start pass it answers 1 and the function ends; in the
# check pass it only names the case and answers 0, and the checks run.
start() {
  case=$1
  [ "$pass" = check ] && return 0
  local name=$1 lines=$2 dir=$work/$1
  mkdir -p "$dir/c"
  cp "$dos"/*.EXE "$dir/c/"
  (cd "$dir/c" && eval "${3:-:}")
  dosbox_in "$dir" "mount c \"$dir/c\""$'\nc:\n'"${lines//\$RC/$RC}" "${4:-}"
  return 1
}

# ---- reading the results -----------------------------------------------------

c() { echo "$work/$case/c/$1"; }
# Row N (1-based) of the saved screen: its characters, trailing blanks removed.
row() {
  od -An -v -tu1 -w160 -N4000 "$(c "${2:-SCREEN.BIN}")" | sed -n "${1}p" |
    awk '{ s = ""; for (i = 1; i <= NF; i += 2) s = s sprintf("%c", $i); sub(/ +$/, "", s); printf "%s", s }'
}
# The attributes of the saved screen that are not 07h, as "row,column=xx".
odd_attributes() {
  od -An -v -tx1 -w160 -N4000 "$(c SCREEN.BIN)" |
    awk '{ for (i = 2; i <= NF; i += 2) if ($i != "07") printf "%d,%d=%s ", NR, i / 2, $i }'
}
# The cursor of the saved screen (SCREEN.BIN or the file given) as
# "row,column", 1-based.
cursor() {
  od -An -v -tu1 -j4000 -N2 "$(c "${1:-SCREEN.BIN}")" | awk '{ printf "%d,%d", $2 + 1, $1 + 1 }'
}
exit_code() {
  local code
  for code in 0 1 255; do
    [ -s "$(c RC$code.TXT)" ] && { echo $code; return; }
  done
  echo none
}
# A symbol's offset in a program's ELF (the segment's offset), as a number.
symbol() {
  local hex
  hex=$(nm "$dos/$1.elf" | awk -v s="$2" '$3 == s { print $1 }')
  [ -n "$hex" ] || { echo "no symbol $2 in $1.elf" >&2; echo 0; return; }
  echo $((16#$hex))
}

# The offset of the instruction after a program's call of a function whose
# symbol holds NAME (its first such call), as a number.
after_call() {
  local hex
  hex=$(objdump -d -M i8086 --no-show-raw-insn "$dos/$1.elf" |
        awk -v f="$2" 'seen { sub(/:$/, "", $1); print $1; exit } /call/ && index($0, f) { seen = 1 }')
  [ -n "$hex" ] || { echo "no call of $2 in $1.elf" >&2; echo 0; return; }
  echo $((16#$hex))
}

expect_eq() {  # what, got, wanted
  [[ "$2" == "$3" ]] || fail "$1: got $(printf '%q' "$2"), wanted $(printf '%q' "$3")"
}
expect_rows() {  # first row, then the wanted rows in order
  local n=$1 want
  shift
  for want in "$@"; do
    expect_eq "row $n" "$(row "$n")" "$want"
    n=$((n + 1))
  done
}
expect_file() {  # file, wanted bytes
  local got
  got=$(cat "$(c "$1")" 2>/dev/null; echo .)
  expect_eq "$1" "${got%.}" "$2"
}
# "<message> in module <name> at address SSSS:OOOO": checks the text and that
# SSSS is the program's code segment and OOOO lies in [low, high).
expect_report() {  # text, message, module, segment, low, high
  local re="^$2 in module $3 at address ([0-9A-F]{4}):([0-9A-F]{4})\$"
  if [[ "$1" =~ $re ]]; then
    expect_eq "report segment" "${BASH_REMATCH[1]}" "$4"
    local offset=$((16#${BASH_REMATCH[2]}))
    ((offset >= $5 && offset < $6)) ||
      fail "report offset ${BASH_REMATCH[2]} not in $(printf '%04X-%04X' "$5" "$6")"
  else
    fail "report $(printf '%q' "$1") is not \"$2 in module $3 at address ....:....\""
  fi
}
code_segment() { row 1 | sed -n 's/^CS=\([0-9A-F]\{4\}\)$/\1/p'; }

# ---- the cases ---------------------------------------------------------------

cases=()  # the case functions (case_NAME), with their arguments, in order
E=$'\x82' A=$'\x85'
# Where the test body's own code lies, for the addresses of its reports.
low=$(symbol DOSTEST __body_text_start)
high=$(symbol DOSTEST __body_text_end)

# OUT.TXT of a DOSTEST case: its "CS=xxxx" row, then BETWEEN, then a report
# of MESSAGE ending in CR LF, placed between $low and $high.
expect_out_report() {
  local out report
  out=$(cat "$(c OUT.TXT)"; echo .)
  report=${out#CS=????$1}
  expect_eq "output ending" "${report: -3}" $'\r\n.'
  expect_report "${report%$'\r\n.'}" "$2" "DOSTEST " "$(head -c7 "$(c OUT.TXT)" | cut -c4-)" "$low" "$high"
}

# The DOS test body (module "DOSTEST "): rows, reports, traps, scrolling,
# environment, redirection.
case_rows() {
  start rows $'DOSTEST R\n$RC\nSCRDUMP' || return
  expect_eq "exit code" "$(exit_code)" 0
  cs=$(code_segment)
  [ -n "$cs" ] || fail "no code segment row: $(printf '%q' "$(row 1)")"
  expect_rows 2 "Premi"$'\x8a'"re ligne: caf$E $A midi" "" $'Troisi\x8ame ligne' "sans fin de ligne" ""
  expect_eq cursor "$(cursor)" "5,18"
  expect_eq "attributes" "$(odd_attributes)" ""
}
cases+=(case_rows)

case_rows_out() {
  start rows_out $'DOSTEST R > OUT.TXT\n$RC' || return
  expect_eq "exit code" "$(exit_code)" 0
  out=$(cat "$(c OUT.TXT)")
  expect_eq "output" "${out#CS=????$'\r\n'}" "Premi"$'\x8a'"re ligne: caf$E $A midi"$'\r\n\r\nTroisi\x8ame ligne\r\nsans fin de ligne'
}
cases+=(case_rows_out)

# A report, a blank row, the key prompt; after the key the cursor stands
# below the prompt's empty row.
case_error() {
  start error $'KEYLATER\nDOSTEST E\n$RC\nSCRDUMP' || return
  expect_eq "exit code" "$(exit_code)" 255
  cs=$(code_segment)
  expect_rows 2 "before the error"
  expect_report "$(row 3)" "Unprintable error" "DOSTEST " "$cs" "$low" "$high"
  expect_rows 4 "" "Hit any key to return to system" "" ""
  expect_eq cursor "$(cursor)" "7,1"
}
cases+=(case_error)

# Redirected output: the report follows the output on it, no key prompt.
case_error_out() {
  start error_out $'DOSTEST E > OUT.TXT\n$RC\nSCRDUMP' || return
  expect_eq "exit code" "$(exit_code)" 255
  expect_out_report $'\r\nbefore the error\r\n\r\n' "Unprintable error"
  expect_rows 1 "" ""
}
cases+=(case_error_out)

# Redirected input: the report on the screen, no key prompt.
case_error_in() {
  start error_in $'DOSTEST E < IN.TXT\n$RC\nSCRDUMP' 'echo x > IN.TXT' || return
  expect_eq "exit code" "$(exit_code)" 255
  cs=$(code_segment)
  expect_report "$(row 3)" "Unprintable error" "DOSTEST " "$cs" "$low" "$high"
  expect_rows 4 "" ""
  expect_eq cursor "$(cursor)" "5,1"
}
cases+=(case_error_in)

# The divide error reports the DIV's own address; the vectors are as before.
case_divide() {
  start divide $'VECTORS BEFORE.BIN\nKEYLATER\nDOSTEST D\n$RC\nSCRDUMP\nVECTORS AFTER.BIN' || return
  expect_eq "exit code" "$(exit_code)" 255
  cs=$(code_segment)
  at=$(symbol DOSTEST dostest_divide)
  expect_report "$(row 2)" "Division by zero" "DOSTEST " "$cs" "$at" "$((at + 1))"
  expect_rows 3 "" "Hit any key to return to system"
  cmp -s "$(c BEFORE.BIN)" "$(c AFTER.BIN)" || fail "interrupt vectors not given back"
}
cases+=(case_divide)

case_overflow() {
  start overflow $'KEYLATER\nDOSTEST O\n$RC\nSCRDUMP' || return
  expect_eq "exit code" "$(exit_code)" 255
  at=$(symbol DOSTEST dostest_into)
  expect_report "$(row 2)" "Overflow" "DOSTEST " "$(code_segment)" "$at" "$((at + 1))"
}
cases+=(case_overflow)

# An end that bypasses the frame (as DOS ends a program after an abort).
case_abort() {
  start abort $'VECTORS BEFORE.BIN\nDOSTEST A\n$RC\nVECTORS AFTER.BIN\nDOSTEST R > OUT.TXT' || return
  expect_eq "exit code" "$(exit_code)" 1
  cmp -s "$(c BEFORE.BIN)" "$(c AFTER.BIN)" || fail "interrupt vectors not given back"
  expect_eq "a program run after it" "$(head -c 3 "$(c OUT.TXT)")" "CS="
}
cases+=(case_abort)

# 31 rows through a 24-row window: rows 8 to 31 end up on rows 1 to 23 and
# the last window row is blank; the bottom row keeps its own content.
case_scroll() {
  start scroll $'DOSTEST S\n$RC\nSCRDUMP' || return
  expect_eq "exit code" "$(exit_code)" 0
  for r in 1 12 23; do expect_eq "row $r" "$(row $r)" "$(printf 'line %02d\x82' $((r + 7)))"; done
  expect_rows 24 "" "BOTTOM"
  expect_eq cursor "$(cursor)" "24,1"
}
cases+=(case_scroll)

# A colour graphics adapter: no EGA to tell the rows, cells stored during
# the retrace.
case_cga() {
  start cga $'DOSTEST S\n$RC\nSCRDUMP' : $'[dosbox]\nmachine=cga' || return
  expect_eq "exit code" "$(exit_code)" 0
  expect_eq "row 1" "$(row 1)" "line 08"$'\x82'
  expect_rows 23 "line 30"$'\x82' "" "BOTTOM"
  expect_eq "attributes" "$(odd_attributes)" ""
}
cases+=(case_cga)

case_single() {
  start single $'DOSTEST F\n$RC\nSCRDUMP' || return
  expect_eq "exit code" "$(exit_code)" 0
  expect_rows 2 "single: 1996"
}
cases+=(case_single)

# A relative name: current drive and directory; a file that is there keeps
# its other bytes, one that is not is created.
case_files() {
  start files $'cd OLD\n..\\DOSTEST W > OUT.TXT\n$RC\ncd \\NEW\n..\\DOSTEST W > OUT.TXT' \
    'mkdir OLD NEW && printf abcdefgh > OLD/DOSTEST.TXT' || return
  expect_eq "exit code" "$(exit_code)" 0
  expect_file OLD/DOSTEST.TXT "1996efgh"
  expect_file NEW/DOSTEST.TXT "1996"
}
cases+=(case_files)

# The folder, name, attribute and search services, on DOS 5 and on DOS 2.10
# (which keeps no name of the program); NEWDIR is gone at the end.
case_names() {
  start names $'DOSTEST N > OUT.TXT\n$RC\nver set 2 10\nDOSTEST N > OUT2.TXT' || return
  expect_eq "exit code" "$(exit_code)" 0
  local rows=(mkdir=0 "mkdir again=5" create=0 rename=0 "rename onto=5" "rename out=0"
              "rename back=0" "B.DAT 3 32" "C.DAT 0 32" end=18 ". <DIR>" ".. <DIR>" "B.DAT 3 32"
              "C.DAT 0 32" end=18 end=18 end=3 get=0 attributes=32 set=0 "B.DAT 3 32" end=18
              "B.DAT 3 32" end=18 "get dir=0" directory=1 delete=0 "delete again=2"
              "rmdir full=5" delete=0 cd=0 "in NEWDIR" "cd root=0" rmdir=0 "rmdir again=3"
              drive=0 "no drive=15" current=2)
  local want out
  want=$(printf '%s\r\n' "${rows[@]}")  # ends in CR: the last LF goes
  out=$(cat "$(c OUT.TXT)")
  expect_eq "output" "${out#CS=????$'\r\n'}" "$want"$'\nC:\\DOSTEST.EXE\r'
  out=$(cat "$(c OUT2.TXT)")
  expect_eq "output on DOS 2" "${out#CS=????$'\r\n'}" "$want"$'\n\r'
  [ -e "$(c NEWDIR)" ] && fail "NEWDIR is left"
}
cases+=(case_names)

case_environment() {
  start environment $'set DOSTESTVAR=bonjour \x82t\x82\nDOSTEST V\n$RC\nSCRDUMP' || return
  expect_eq "exit code" "$(exit_code)" 0
  expect_rows 2 "bonjour ${E}t$E"
}
cases+=(case_environment)

# Start-up failures: DOS 1 (back at once, nothing written), DOS 2.05
# (R6004), a memory block too small for the stack (R6000), and as a check of
# the squeeze, a block that is just big enough.
case_dos1() {
  start dos1 $'ver set 1 0\nDOSTEST R > OUT.TXT\n$RC' || return
  expect_eq "exit code" "$(exit_code)" 0
  expect_file OUT.TXT ""
}
cases+=(case_dos1)

case_dos2() {
  start dos2 $'ver set 2 5\nDOSTEST R > OUT.TXT\n$RC' || return
  expect_eq "exit code" "$(exit_code)" 255
  expect_file OUT.TXT $'\r\nrun-time error R6004\r\n- DOS 2.10 or later required'
}
cases+=(case_dos2)

case_stack_small() {
  start stack_small "SQUEEZE $(($(symbol DOSTEST __bss_end) + 0x900)) DOSTEST.EXE R > OUT.TXT"$'\n$RC' || return
  expect_eq "exit code" "$(exit_code)" 255
  expect_file OUT.TXT $'\r\nrun-time error R6000\r\n- stack overflow\r\n'
}
cases+=(case_stack_small)

case_stack_enough() {
  start stack_enough "SQUEEZE $(($(symbol DOSTEST __bss_end) + 0x1800)) DOSTEST.EXE R > OUT.TXT"$'\n$RC' || return
  expect_eq "exit code" "$(exit_code)" 0
  grep -q "sans fin de ligne" "$(c OUT.TXT)" || fail "the program did not run"
}
cases+=(case_stack_enough)

# A command through the command interpreter (DOSBox's Z:\COMMAND.COM).
# A batch file saves the vectors and the screen while it runs: during the
# command the handlers found at start are in place and the cursor stands
# where the next row goes; afterwards the program goes on where the
# interpreter left the cursor.
case_shell() {
  start shell $'VECTORS BEFORE.BIN\nDOSTEST C DURING\n$RC\nSCRDUMP' \
    "printf '@VECTORS DURING.BIN\\r\\n@SCRDUMP MID.BIN\\r\\n' > DURING.BAT" || return
  expect_eq "exit code" "$(exit_code)" 0
  expect_rows 2 "after the command" ""
  expect_eq cursor "$(cursor)" "3,1"
  expect_eq "row 2 during the command" "$(row 2 MID.BIN)" ""
  expect_eq "cursor during the command" "$(cursor MID.BIN)" "2,1"
  cmp -s "$(c BEFORE.BIN)" "$(c DURING.BIN)" || fail "interrupt vectors not given back during the command"
}
cases+=(case_shell)

# A command that writes a row.
case_shell_echo() {
  start shell_echo $'DOSTEST C ECHO bonjour\n$RC\nSCRDUMP' || return
  expect_eq "exit code" "$(exit_code)" 0
  expect_rows 2 "bonjour" "after the command" ""
  expect_eq cursor "$(cursor)" "4,1"
}
cases+=(case_shell_echo)

# A batch file that scrolls the whole screen: the interpreter leaves the
# cursor on the bottom row, a line end scrolls the window, then the row is
# written and ends at the window's last row.
case_shell_bottom() {
  start shell_bottom $'DOSTEST C MANY\n$RC\nSCRDUMP' \
    '{ printf "@echo off\r\n"; for i in $(seq -w 1 30); do printf "echo line %s\r\n" $i; done; } > MANY.BAT' || return
  expect_eq "exit code" "$(exit_code)" 0
  expect_rows 1 "line 09"
  expect_rows 22 "line 30" "after the command" "" ""
  expect_eq cursor "$(cursor)" "24,1"
}
cases+=(case_shell_bottom)

# An interpreter that is not there: a report of error 5.
case_shell_missing() {
  start shell_missing $'set COMSPEC=C:\\NONE.COM\nKEYLATER\nDOSTEST C ECHO x\n$RC\nSCRDUMP' || return
  expect_eq "exit code" "$(exit_code)" 255
  expect_rows 2 ""
  expect_report "$(row 3)" "Illegal function call" "DOSTEST " "$(code_segment)" "$low" "$high"
  expect_rows 4 "" "Hit any key to return to system" ""
  expect_eq cursor "$(cursor)" "6,1"
}
cases+=(case_shell_missing)

case_shell_missing_out() {
  start shell_missing_out $'set COMSPEC=C:\\NONE.COM\nDOSTEST C ECHO x > OUT.TXT\n$RC' || return
  expect_eq "exit code" "$(exit_code)" 255
  expect_out_report $'\r\n\r\n' "Illegal function call"
}
cases+=(case_shell_missing_out)

# The date program.
if ((have_quorvel)); then
  qlow=$(symbol QUORVEL __body_text_start)
  qhigh=$(symbol QUORVEL __body_text_end)
  # Its rows; the credits row (CREDITS) is taken from q_example_out's run,
  # which is checked before every other case that shows it.
  banner=("" "" "--=={ Quorvel ${QUORVEL_VERSION:?the release} }==--" "" CREDITS ""
          "Les dates indiqu${E}es dans ce programme sont sous la forme mm-jj-aaaa" "")
  before="Date indiqu${E}e par votre ordinateur:  "
  after="La date corrig${E}e est:  "
  advice=("" "Si l'ann${E}e est incorrecte, ex${E}cutez le programme ZOVEZ.EXE"
          "Pour corriger le jour et le mois, il suffit de taper DATE $A l'invite MS-DOS" "" "")
  year_file() { echo "mkdir QUORVEL && printf '%b' '$1' > QUORVEL/ZOVEZ.TXT"; }

  # ZOVEZ.TXT holds "1996" CR LF; the clock says 03-15-1994.
  case_q_example_out() {
    start q_example_out $'DATEHLP 03-15-1994\nQUORVEL > OUT.TXT\n$RC\nDATEHLP > AFTER.TXT' "$(year_file '1996\r\n')" || return
    expect_eq "exit code" "$(exit_code)" 0
    credits=$(sed -n 5p "$(c OUT.TXT)" | tr -d '\r')
    [ -n "$credits" ] || fail "no credits line"
    banner[4]=$credits
    printf -v want '%s\r\n' "${banner[@]}" "${before}03-15-1994" "${after}03-15-1996" "${advice[@]}"
    expect_file OUT.TXT "$want"
    expect_file AFTER.TXT $'03-15-1996\r\n'
  }
  cases+=(case_q_example_out)

  case_q_example() {
    start q_example $'DATEHLP 03-15-1994\nQUORVEL\n$RC\nSCRDUMP\nDATEHLP > AFTER.TXT' "$(year_file '1996\r\n')" || return
    expect_eq "exit code" "$(exit_code)" 0
    expect_rows 1 "${banner[@]}" "${before}03-15-1994" "${after}03-15-1996" "${advice[@]}" ""
    expect_eq cursor "$(cursor)" "16,1"
    expect_file AFTER.TXT $'03-15-1996\r\n'
  }
  cases+=(case_q_example)

  # No C:\QUORVEL: "Path not found" and the key prompt; the segment the
  # report shows is the one DOSTEST finds in the same place.
  case_q_nodir() {
    start q_nodir $'DATEHLP 03-15-1994\nKEYLATER\nDOSTEST R > CS.TXT\nQUORVEL\n$RC\nSCRDUMP\nDATEHLP > AFTER.TXT' || return
    expect_eq "exit code" "$(exit_code)" 255
    cs=$(head -c7 "$(c CS.TXT)" | cut -c4-)
    expect_rows 1 "${banner[@]}" "${before}03-15-1994"
    expect_report "$(row 10)" "Path not found" "QUORVEL " "$cs" "$qlow" "$qhigh"
    expect_rows 11 "" "Hit any key to return to system" "" ""
    expect_eq cursor "$(cursor)" "14,1"
    expect_file AFTER.TXT $'03-15-1994\r\n'
    [ -e "$(c QUORVEL)" ] && fail "C:\\QUORVEL was created"
  }
  cases+=(case_q_nodir)

  case_q_nodir_out() {
    start q_nodir_out $'QUORVEL > OUT.TXT\n$RC' || return
    expect_eq "exit code" "$(exit_code)" 255
    last=$(tail -n1 "$(c OUT.TXT)" | tr -d '\r')
    expect_report "$last" "Path not found" "QUORVEL " "$(tail -n1 "$(c OUT.TXT)" | sed 's/.* \(....\):.*/\1/')" "$qlow" "$qhigh"
    grep -q "Hit any key" "$(c OUT.TXT)" && fail "key prompt with redirected output"
  }
  cases+=(case_q_nodir_out)

  case_q_nofile() {
    start q_nofile $'KEYLATER\nQUORVEL\n$RC\nSCRDUMP' 'mkdir QUORVEL' || return
    expect_eq "exit code" "$(exit_code)" 255
    report=$(row 10)
    expect_report "$report" "Illegal function call" "QUORVEL " "${report:(-9):4}" "$qlow" "$qhigh"
    expect_rows 12 "Hit any key to return to system"
    [ -f "$(c QUORVEL/ZOVEZ.TXT)" ] && [ ! -s "$(c QUORVEL/ZOVEZ.TXT)" ] ||
      fail "no empty ZOVEZ.TXT created"
  }
  cases+=(case_q_nofile)

  # q_year N BEFORE CONTENT AFTER: year files that cannot be used, and a
  # leap day: the date before, the file, the date after.
  case_q_year() {
    local before_date=$2 content=$3 after_date=$4
    start "q_year$1" "DATEHLP $before_date"$'\nQUORVEL > OUT.TXT\n$RC\nDATEHLP > AFTER.TXT' "$(year_file "$content")" || return
    expect_file AFTER.TXT "$after_date"$'\r\n'
    last=$(tail -n1 "$(c OUT.TXT)" | tr -d '\r')
    if [ "$before_date" = "$after_date" ]; then
      expect_eq "exit code" "$(exit_code)" 255
      expect_report "$last" "Illegal function call" "QUORVEL " "${last:(-9):4}" "$qlow" "$qhigh"
    else
      expect_eq "exit code" "$(exit_code)" 0
    fi
  }
  cases+=("case_q_year 0 03-15-1994 96 03-15-1994" "case_q_year 1 03-15-1994 2100 03-15-1994"
          "case_q_year 2 02-29-1996 1997 02-29-1996" "case_q_year 3 02-29-1996 2000 02-29-2000"
          "case_q_year 4 03-15-1994 1979 03-15-1994")
fi

# The year entry program and the whole system: C:\QUORVEL holds ZOVEZ.EXE
# and QUORVEL.EXE (and nothing else finds them), ZOVEZ runs there on
# 15 March 1994 and has DOSBox's Z:\COMMAND.COM run "Quorvel" from it.
if ((have_zovez)); then
  in_quorvel="mkdir QUORVEL && mv ZOVEZ.EXE QUORVEL.EXE QUORVEL/"
  question="En quelle ann${E}e sommes-nous? "
  # Where the body goes on after asking: the location of a report of the
  # line input.
  asked=$(after_call ZOVEZ input_field_bytes)
  # The date program's lines on a redirected output (once the credits are
  # known).
  set_quorvel_out() {
    printf -v quorvel_out '%s\r\n' "${banner[@]}" "${before}03-15-1994" "${after}03-15-1996" "${advice[@]}"
  }

  # zovez_keys NAME KEYS [LINES]: the keys typed ahead (KEYS' syntax), LINES
  # right before ZOVEZ; then the screen and the date afterwards.
  zovez_keys() {
    start "$1" $'DATEHLP 03-15-1994\ncd QUORVEL\n..\\KEYS '"$2"$'\n'"${3:+$3$'\n'}"$'ZOVEZ\n$RC\ncd \\\nSCRDUMP\nDATEHLP > AFTER.TXT' "$in_quorvel"
  }
  # zovez_input NAME INPUT [REDIRECTION [LINES]]: standard input from IN.TXT
  # holding INPUT (printf's %b), output to OUT.TXT unless REDIRECTION says
  # otherwise, LINES right before ZOVEZ.
  zovez_input() {
    start "$1" $'DATEHLP 03-15-1994\ncd QUORVEL\n'"${4:+$4$'\n'}"$'ZOVEZ < IN.TXT '"${3-> OUT.TXT}"$'\n$RC\ncd \\\nSCRDUMP\nDATEHLP > AFTER.TXT' \
      "$in_quorvel && printf '%b' '$2' > QUORVEL/IN.TXT"
  }

  # The program's own code (dos.ld) is its body's archive alone: the line
  # input, a library of run-time operations, lies outside it, as run-time
  # support, and the place a report of it names, the body's call, inside.
  # Nothing to run: the linked program is read.
  case_z_own_code() {
    case=z_own_code
    [ "$pass" = check ] || return 0
    local zlow zhigh input_at
    zlow=$(symbol ZOVEZ __body_text_start)
    zhigh=$(symbol ZOVEZ __body_text_end)
    input_at=$((16#$(nm -C "$dos/ZOVEZ.elf" | awk '$2 == "T" && index($0, "input_field_bytes(") { print $1; exit }')))
    ((asked >= zlow && asked < zhigh)) ||
      fail "the report's place $(printf %04X "$asked") is not in the body's code"
    ((input_at > 0 && (input_at < zlow || input_at >= zhigh))) ||
      fail "the line input ($(printf %04X "$input_at")) lies in the body's code"
  }
  cases+=(case_z_own_code)

  # The whole system: the year written, the date program's screen with the
  # new date, the cursor below it, the clock changed.
  case_z_whole() {
    zovez_keys z_whole '1996~' || return
    expect_eq "exit code" "$(exit_code)" 0
    expect_file QUORVEL/ZOVEZ.TXT 1996
    expect_rows 1 "${banner[@]}" "${before}03-15-1994" "${after}03-15-1996" "${advice[@]}" ""
    expect_eq cursor "$(cursor)" "16,1"
    expect_file AFTER.TXT $'03-15-1996\r\n'
  }
  cases+=(case_z_whole)

  # z_typed NAME KEYS [LINES]: keys that end with 1996 written and the date
  # corrected.
  case_z_typed() {
    zovez_keys "$@" || return
    expect_eq "exit code" "$(exit_code)" 0
    expect_file QUORVEL/ZOVEZ.TXT 1996
    expect_rows 10 "${after}03-15-1996"
    expect_file AFTER.TXT $'03-15-1996\r\n'
  }
  # Four characters that are not all digits, then a second item: asked
  # again each time, the last answer written.
  cases+=("case_z_typed z_reask 202~1996,~1996~")
  # "1x99y6", Left, cursor-block Left, cursor-block Del, Left, Left,
  # Backspace: 1996 only when each key acts in its place (a line that is
  # refused is asked again and the Ctrl-C behind it ends the program).
  cases+=("case_z_typed z_edit 1x99y6{4B00}{4BE0}{53E0}{4B00}{4BE0}{0E08}~{2E03} ..\\KEYLATER")

  # The same as z_reask on the screen, stopped by Ctrl-C while the third
  # answer is awaited (the key prompt gets Enter from KEYLATER): "202" was
  # cleared off with its screen; "1996," stays above "Redo from start";
  # Ctrl-C ends the program with no year written and no date set.
  case_z_reask_screen() {
    zovez_keys z_reask_screen '202~1996,~{2E03}' '..\KEYLATER' || return
    expect_eq "exit code" "$(exit_code)" 0
    expect_rows 1 "" "${question}1996," "" "Redo from start" "${question}*Break*" \
      "Hit any key to return to system" "" ""
    expect_eq cursor "$(cursor)" "7,1"
    [ -e "$(c QUORVEL/ZOVEZ.TXT)" ] && fail "a year file was written"
    expect_file AFTER.TXT $'03-15-1994\r\n'
  }
  cases+=(case_z_reask_screen)

  # Redirected: the question, the line as read (its blanks kept) and the
  # date program's lines, in order on the same output.
  case_z_out() {
    zovez_input z_out '  1996\r' || return
    set_quorvel_out
    expect_eq "exit code" "$(exit_code)" 0
    expect_file QUORVEL/OUT.TXT $'\r\n'"${question}  1996"$'\r\n'"$quorvel_out"
    expect_file QUORVEL/ZOVEZ.TXT 1996
    expect_file AFTER.TXT $'03-15-1996\r\n'
  }
  cases+=(case_z_out)

  case_z_reask_out() {
    zovez_input z_reask_out '202\r1996,\r1996\r' || return
    set_quorvel_out
    expect_eq "exit code" "$(exit_code)" 0
    expect_file QUORVEL/OUT.TXT $'\r\n'"${question}202"$'\r\n\r\n'"${question}1996,"$'\r\n\r\nRedo from start\r\n'"${question}1996"$'\r\n'"$quorvel_out"
    expect_file QUORVEL/ZOVEZ.TXT 1996
  }
  cases+=(case_z_reask_out)

  # The input ends inside the line: error 62 after the question, no year
  # file, no date program. DOSTEST run in the same place shows the segment
  # that the report names.
  case_z_eof_out() {
    zovez_input z_eof_out '1996' '> OUT.TXT' '..\DOSTEST R > CS.TXT' || return
    expect_eq "exit code" "$(exit_code)" 255
    out=$(cat "$(c QUORVEL/OUT.TXT)"; echo .)
    report=${out#$'\r\n'"$question"$'\r\n'}
    expect_eq "output ending" "${report: -3}" $'\r\n.'
    report=${report%$'\r\n.'}
    expect_report "$report" "Input past end of file" "VUVO    " "$(head -c7 "$(c QUORVEL/CS.TXT)" | cut -c4-)" "$asked" "$((asked + 1))"
    [ -e "$(c QUORVEL/ZOVEZ.TXT)" ] && fail "a year file was written"
    expect_file AFTER.TXT $'03-15-1994\r\n'
  }
  cases+=(case_z_eof_out)

  # The same with the screen as output: the bytes read are shown as typed,
  # the report under them, no key prompt.
  case_z_eof() {
    zovez_input z_eof '1996' '' '..\DOSTEST R > CS.TXT' || return
    expect_eq "exit code" "$(exit_code)" 255
    expect_rows 1 "" "${question}1996"
    report=$(row 3)
    expect_report "$report" "Input past end of file" "VUVO    " "$(head -c7 "$(c QUORVEL/CS.TXT)" | cut -c4-)" "$asked" "$((asked + 1))"
    expect_rows 4 "" ""
    expect_eq cursor "$(cursor)" "4,1"
    [ -e "$(c QUORVEL/ZOVEZ.TXT)" ] && fail "a year file was written"
  }
  cases+=(case_z_eof)

  # A break key in redirected input ends the program at once: "*Break*"
  # behind what was read, exit code 0, no key prompt, no year file. Ctrl-C
  # (03h), Ctrl-Break (two 00h bytes), and NUL, which answers every read
  # with a 00h byte.
  case_z_break_in() {
    zovez_input z_break_in 'ab\003' '' || return
    expect_eq "exit code" "$(exit_code)" 0
    expect_rows 1 "" "${question}ab*Break*" ""
    [ -e "$(c QUORVEL/ZOVEZ.TXT)" ] && fail "a year file was written"
  }
  cases+=(case_z_break_in)

  case_z_break_nul() {
    start z_break_nul $'cd QUORVEL\nZOVEZ < NUL\n$RC\ncd \\\nSCRDUMP' "$in_quorvel" || return
    expect_eq "exit code" "$(exit_code)" 0
    expect_rows 1 "" "${question}*Break*" ""
    [ -e "$(c QUORVEL/ZOVEZ.TXT)" ] && fail "a year file was written"
  }
  cases+=(case_z_break_nul)

  case_z_ctrlbreak_in() {
    zovez_input z_ctrlbreak_in 'ab\0\0' || return
    expect_eq "exit code" "$(exit_code)" 0
    expect_file QUORVEL/OUT.TXT $'\r\n'"${question}*Break*"
    [ -e "$(c QUORVEL/ZOVEZ.TXT)" ] && fail "a year file was written"
  }
  cases+=(case_z_ctrlbreak_in)
fi

# ---- the two passes ------------------------------------------------------------

for each in "${cases[@]}"; do $each; done
dosbox_wait_all "$work"
echo "${#pids[@]} DOSBox cases ran"

pass=check
for each in "${cases[@]}"; do $each; done

if ((have_quorvel)); then
  echo "QUORVEL.EXE: $(stat -c %s "$dos/QUORVEL.EXE") bytes"
else
  echo "QUORVEL.EXE not built: its cases are left out"
fi
if [ -f "$dos/ZOVEZ.EXE" ]; then
  echo "ZOVEZ.EXE: $(stat -c %s "$dos/ZOVEZ.EXE") bytes"
fi

if ((failures)); then
  echo "$failures check(s) failed; DOSBox folders kept in $work"
  trap - EXIT
  exit 1
fi
echo "all DOSBox cases passed"
