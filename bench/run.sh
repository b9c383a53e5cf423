#!/usr/bin/env bash
# The performance table of the Linux programs, this build against the
# references side by side, from one run: wall time as ratios (paired runs,
# A B A B, the median of the pair ratios), system calls, loader calls,
# maximum resident memory, terminal bytes per key against GNU readline in
# the same 80 x 25 pseudo-terminal (TERM=xterm), and the sizes of the DOS
# programs.
#
# The references are built here (cc -O2, the same C library): the smallest C
# programs that do quorvel's and zovez's work (bench/ref_quorvel.c,
# bench/ref_zovez.c); they are timed both with the wrapper around each
# process and with all processes spawned inside one namespace (the wrapper's
# cost not counted). With DOSBox on the PATH, QUORVEL.EXE is timed in it at
# fixed cycles against a four-byte .COM (bench/dosbox.sh).
#
# Every command, ours and the references, starts the same way: inside
# `unshare --user --map-root-user`, where the kernel refuses to set the
# clock, with the virtual clock preloaded (build/tests/libvclock.so); the
# row without the clock still runs in the namespace, where setting the
# clock fails.
#
# usage: bench/run.sh [BUILD_DIR]      (default: build)
#   RUNS=N       paired runs for each wall time (default 100)
#   BENCH_CPU=N  the processor every timed process runs on (default: the
#                last one this script may use)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
for f in "$build/bin/quorvel" "$build/bin/zovez" "$build/tests/libvclock.so"; do
  [ -e "$f" ] || { echo "missing $f: build first" >&2; exit 1; }
done
for t in strace unshare python3 bash cc /usr/bin/time; do
  command -v "$t" >/dev/null || { echo "needs $t" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/QUORVEL" "$work/ref"
cc -O2 -o "$work/ref/ref_quorvel" "$top/bench/ref_quorvel.c"
cc -O2 -o "$work/ref/ref_zovez" "$top/bench/ref_zovez.c"
printf '1996' >"$work/c/QUORVEL/zovez.txt"
export DOSDRIVE_C=$work/c TZ=UTC VCLOCK_START="1994-03-15 10:20:30"
unset VCLOCK_LOG LD_PRELOAD COMSPEC
cd "$work/c/QUORVEL"
python3 "$top/bench/table.py" "$build" "${RUNS:-100}" "$work/ref"
