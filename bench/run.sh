#!/usr/bin/env bash
# Measures the date correction program on Linux: one run with standard
# output redirected (stream mode) and one in a 25 x 80 pseudo-terminal, each
# under the virtual clock inside a user namespace (where the kernel refuses
# to set the clock), and prints
#   * the host system calls by kind (strace -c -f) and those on the year file,
#   * the bytes written to the terminal against the smallest drawing of the
#     final screen,
#   * the wall time of stream-mode runs as a ratio to /bin/true, both started
#     the same way, over the same number of runs.
#
# usage: bench/run.sh [BUILD_DIR]      (default: build)
#   RUNS=N         runs for the timing (default 50)
#   BENCH_TIMER=T  a timer that takes "T --vs 'B' -- A ..." and times A
#                  against B in alternation; without it a plain loop times
#                  A's runs, then B's.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
bin=$build/bin/quorvel
lib=$build/tests/libvclock.so
runs=${RUNS:-50}
for f in "$bin" "$lib"; do [ -e "$f" ] || { echo "missing $f: build first" >&2; exit 1; }; done
for t in strace unshare python3; do
  command -v "$t" >/dev/null || { echo "needs $t" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/QUORVEL"
yearfile=$work/c/QUORVEL/ZOVEZ.TXT
printf '1996\r\n' >"$yearfile"
start="1994-03-15 10:20:30"
export DOSDRIVE_C=$work/c TZ=UTC

# A command inside the namespace, the program (only) under the virtual clock.
ns=(unshare --user --map-root-user)
clock=(env LD_PRELOAD="$lib" VCLOCK_START="$start")
# strace in the namespace, passing the clock to the traced program alone.
traced() {
  local out=$1; shift
  "${ns[@]}" strace -f -qq "$@" -o "$out" -E LD_PRELOAD="$lib" -E VCLOCK_START="$start" \
    "$bin"
}

# A pseudo-terminal of 25 x 80 for a command: answers the cursor query,
# copies everything the terminal receives to a file, exits with the
# command's status.
cat >"$work/ptyrun.py" <<'PY'
import os, pty, select, struct, sys, fcntl, termios
log = sys.argv[1]
pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.execvp(sys.argv[2], sys.argv[2:])
got = b""
while True:
    r, _, _ = select.select([fd], [], [], 10)
    if not r:
        break
    try:
        chunk = os.read(fd, 65536)
    except OSError:
        break
    if not chunk:
        break
    got += chunk
    for _ in range(chunk.count(b"\x1b[6n")):
        os.write(fd, b"\x1b[1;1R")
_, status = os.waitpid(pid, 0)
open(log, "wb").write(got)
if os.environ.get("BENCH_KEEP"): open(os.environ["BENCH_KEEP"], "wb").write(got)
sys.exit(os.waitstatus_to_exitcode(status))
PY

echo "== stream mode (standard output to a file): host system calls"
traced "$work/stream.strace" -c >"$work/stream.out" </dev/null || echo "exit code $?"
cat "$work/stream.strace"
printf 'bytes to standard output: %s\n' "$(wc -c <"$work/stream.out")"
grep -c $'\r$' "$work/stream.out" | xargs printf 'lines ended by CR LF: %s\n'

echo
echo "== the year file's system calls (stream mode)"
traced "$work/yearfile.strace" -e trace=all -P "$yearfile" >/dev/null </dev/null || true
sed -E 's/^[0-9]+ +//' "$work/yearfile.strace"
awk '{ sub(/^[0-9]+ +/, ""); sub(/\(.*/, ""); n[$0]++ }
     END { for (k in n) printf "  %s: %d\n", k, n[k] }' "$work/yearfile.strace" | sort
cmp -s "$yearfile" <(printf '1996\r\n') && echo "year file unchanged" || echo "YEAR FILE CHANGED"

echo
echo "== pseudo-terminal 25 x 80: host system calls"
"${ns[@]}" python3 "$work/ptyrun.py" "$work/pty.out" \
  strace -f -qq -c -o "$work/pty.strace" -E LD_PRELOAD="$lib" -E VCLOCK_START="$start" "$bin" \
  || echo "exit code $?"
cat "$work/pty.strace"
python3 - "$work/pty.out" <<'PY'
import sys
got = open(sys.argv[1], "rb").read()
rows = ["", "", "--=={ Quorvel 1.1 }==--", "",
        "Correction de l'année de l'horloge système", "",
        "Les dates indiquées dans ce programme sont sous la forme mm-jj-aaaa", "",
        "Date indiquée par votre ordinateur:  03-15-1994",
        "La date corrigée est:  03-15-1996", "",
        "Si l'année est incorrecte, exécutez le programme ZOVEZ.EXE",
        "Pour corriger le jour et le mois, il suffit de taper DATE à l'invite MS-DOS", "", ""]
# the smallest drawing: home and clear, then the fifteen rows ended by CR LF
smallest = len(b"\x1b[H\x1b[2J") + sum(len(r.encode()) + 2 for r in rows)
print(f"bytes to the terminal: {len(got)}; smallest drawing of the final screen: {smallest}; "
      f"ratio {len(got) / smallest:.2f} (target at most 1.20)")
missing = [r for r in rows if r and r.encode() not in got]
if missing:
    print("rows not found as one run of bytes:", *missing, sep="\n  ")
PY

echo
echo "== wall time, stream mode, $runs runs, against /bin/true started the same way"
a=("${ns[@]}" "${clock[@]}" "$bin")
b=("${ns[@]}" "${clock[@]}" /bin/true)
if [ -n "${BENCH_TIMER:-}" ]; then
  $BENCH_TIMER -n "$runs" --vs "$(printf '%q ' "${b[@]}")" -- "${a[@]}"
else
  loop() {
    local t0 t1
    t0=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do "$@" >/dev/null </dev/null || true; done
    t1=$(date +%s%N)
    echo $((t1 - t0))
  }
  loop "${a[@]}" >/dev/null   # warm-up
  ta=$(loop "${a[@]}")
  tb=$(loop "${b[@]}")
  awk -v a="$ta" -v b="$tb" -v n="$runs" 'BEGIN {
    printf "quorvel %.2f ms a run, /bin/true %.2f ms a run: ratio %.2f (target at most 3)\n",
           a / n / 1e6, b / n / 1e6, a / b }'
fi
