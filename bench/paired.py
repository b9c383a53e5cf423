#!/usr/bin/env python3
"""Wall time of command A against command B, in pairs.

The runs alternate, A B A B ..., so that both commands meet the same state of
the machine (caches, frequency, other load); the answer is the median of the
ratios A/B of each pair. Each command is started with posix_spawn, standard
input from a file (or /dev/null), standard output and error to /dev/null.

usage: paired.py [--runs N] [--warmup N] [--stdin FILE] [--cwd DIR] [--json]
                 [--preload LIBRARY] --a 'COMMAND A' --b 'COMMAND B'
Commands are split as a shell splits words (no expansion). With --preload,
both commands (and not this script) start with LD_PRELOAD=LIBRARY: run
inside `unshare --user --map-root-user` with the virtual clock there, every
timed process is spawned in that one namespace, and the cost of entering it
is counted for neither.
"""
import argparse
import json
import os
import shlex
import statistics
import sys
import time


def run_once(argv, stdin_path, cwd, env=None):
    fin = os.open(stdin_path, os.O_RDONLY)
    fout = os.open(os.devnull, os.O_WRONLY)
    here = os.getcwd()
    os.chdir(cwd)
    try:
        t0 = time.perf_counter_ns()
        pid = os.posix_spawnp(argv[0], argv, os.environ if env is None else env,
                              file_actions=[(os.POSIX_SPAWN_DUP2, fin, 0),
                                            (os.POSIX_SPAWN_DUP2, fout, 1),
                                            (os.POSIX_SPAWN_DUP2, fout, 2)])
        _, status, usage = os.wait4(pid, 0)
        t1 = time.perf_counter_ns()
    finally:
        os.chdir(here)
        os.close(fin)
        os.close(fout)
    return t1 - t0, os.waitstatus_to_exitcode(status), usage.ru_maxrss


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--runs", type=int, default=100)
    p.add_argument("--warmup", type=int, default=5)
    p.add_argument("--stdin", default=os.devnull)
    p.add_argument("--cwd", default=".")
    p.add_argument("--json", action="store_true")
    p.add_argument("--preload")
    p.add_argument("--a", required=True)
    p.add_argument("--b", required=True)
    o = p.parse_args()
    a, b = shlex.split(o.a), shlex.split(o.b)
    env = dict(os.environ, LD_PRELOAD=o.preload) if o.preload else None
    for _ in range(o.warmup):
        run_once(a, o.stdin, o.cwd, env)
        run_once(b, o.stdin, o.cwd, env)
    ta, tb, ratios = [], [], []
    for _ in range(o.runs):
        x = run_once(a, o.stdin, o.cwd, env)[0]
        y = run_once(b, o.stdin, o.cwd, env)[0]
        ta.append(x)
        tb.append(y)
        ratios.append(x / y)
    result = {
        "ratio": statistics.median(ratios),
        "a_ms": statistics.median(ta) / 1e6,
        "b_ms": statistics.median(tb) / 1e6,
        "runs": o.runs,
    }
    if o.json:
        print(json.dumps(result))
    else:
        print(f"{result['ratio']:.2f} (A {result['a_ms']:.2f} ms, B {result['b_ms']:.2f} ms, "
              f"median of {o.runs} paired ratios)")


if __name__ == "__main__":
    sys.exit(main())
