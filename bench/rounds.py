#!/usr/bin/env python3
"""Wall time of several commands against the first, in rounds.

Each round runs every command once, in a new random order, so that all of
them meet the same state of the machine; a command's figure is the median,
over the rounds, of its time divided by the first command's time in the
same round, followed by its median time in microseconds. Meant for telling
builds apart by a few tenths of a percent, which the machine's drift from
one minute to the next would hide between separate runs: give the builds
(or one build with different environments) side by side, and the
reference first.

Each command is started with posix_spawn, standard input from /dev/null
(or --stdin), standard output and error to /dev/null, on one processor
(the last this process may use, or BENCH_CPU). With --preload every
command starts with LD_PRELOAD=LIBRARY; run this inside
`unshare --user --map-root-user` with the virtual clock there, as
bench/paired.py is run.

usage: rounds.py [--rounds N] [--stdin FILE] [--preload LIBRARY]
                 'NAME=COMMAND' ...
A COMMAND may start with VARIABLE=VALUE words, set for it alone; it is
split as a shell splits words (no expansion).
"""
import argparse
import os
import random
import shlex
import statistics
import time


def parse(given):
    name, _, command = given.partition("=")
    words = shlex.split(command)
    env = {}
    while words and "=" in words[0] and not words[0].startswith("/"):
        key, _, value = words.pop(0).partition("=")
        env[key] = value
    if not name or not words:
        raise SystemExit(f"rounds.py: not NAME=COMMAND: {given!r}")
    return name, env, words


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--rounds", type=int, default=1000)
    p.add_argument("--warmup", type=int, default=5)
    p.add_argument("--stdin", default=os.devnull)
    p.add_argument("--preload")
    p.add_argument("commands", nargs="+")
    o = p.parse_args()
    commands = [parse(c) for c in o.commands]
    base = dict(os.environ)
    if o.preload:
        base["LD_PRELOAD"] = o.preload
    cpu = int(os.environ.get("BENCH_CPU", max(os.sched_getaffinity(0))))
    os.sched_setaffinity(0, {cpu})
    fin = os.open(o.stdin, os.O_RDONLY)
    fout = os.open(os.devnull, os.O_WRONLY)
    actions = [(os.POSIX_SPAWN_DUP2, fin, 0), (os.POSIX_SPAWN_DUP2, fout, 1),
               (os.POSIX_SPAWN_DUP2, fout, 2)]

    def run(env, argv):
        if o.stdin != os.devnull:
            os.lseek(fin, 0, os.SEEK_SET)  # each command reads the file from its start
        t0 = time.perf_counter_ns()
        pid = os.posix_spawnp(argv[0], argv, dict(base, **env), file_actions=actions)
        os.waitpid(pid, 0)
        return time.perf_counter_ns() - t0

    ratios = {name: [] for name, _, _ in commands}
    times = {name: [] for name, _, _ in commands}
    for i in range(o.warmup + o.rounds):
        order = list(range(len(commands)))
        random.shuffle(order)
        took = {}
        for j in order:
            name, env, argv = commands[j]
            took[name] = run(env, argv)
        if i < o.warmup:
            continue
        first = took[commands[0][0]]
        for name, _, _ in commands:
            ratios[name].append(took[name] / first)
            times[name].append(took[name])
    width = max(len(name) for name, _, _ in commands)
    for name, _, _ in commands:
        print(f"{name:{width}}  {statistics.median(ratios[name]):.3f}"
              f"  ({statistics.median(times[name]) / 1000:.0f} us)")


if __name__ == "__main__":
    main()
