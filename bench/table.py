#!/usr/bin/env python3
"""The performance table of the Linux programs against their references.

Called by bench/run.sh, which prepares the environment: a drive C: with
C:\\QUORVEL\\zovez.txt holding 1996, the working directory there, TZ, and
VCLOCK_START. Every command, ours and the references, runs the same way:
inside `unshare --user --map-root-user` (where the kernel refuses to set the
clock) with the virtual clock preloaded, unless the row says otherwise.

The references are the smallest C programs that do the same work through
the same C library (bench/ref_quorvel.c, bench/ref_zovez.c), built by
bench/run.sh into REF_DIR. Every process runs on one processor (the last
this one may use, or BENCH_CPU), so that the pairs meet the same caches.

usage: table.py BUILD_DIR RUNS REF_DIR
"""
import collections
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import paired  # noqa: E402

build, runs, refs = os.path.abspath(sys.argv[1]), int(sys.argv[2]), os.path.abspath(sys.argv[3])
vclock = f"{build}/tests/libvclock.so"
quorvel, zovez = f"{build}/bin/quorvel", f"{build}/bin/zovez"
ref_quorvel, ref_zovez = f"{refs}/ref_quorvel", f"{refs}/ref_zovez"
cpu = int(os.environ.get("BENCH_CPU", max(os.sched_getaffinity(0))))
os.sched_setaffinity(0, {cpu})
NS = ["unshare", "--user", "--map-root-user"]
CLOCK = ["env", f"LD_PRELOAD={vclock}"]
DATE = ["date", "+%m-%d-%Y"]
TRUE = ["/bin/true"]
SHELL_LINE = ["sh", "-c", "echo 1996 > zovez.txt; date"]
work = tempfile.mkdtemp()
answer = os.path.join(work, "answer")
with open(answer, "wb") as f:
    f.write(b"1996\r")
rows = []


def row(measure, ours, reference, target=""):
    rows.append((measure, ours, reference, target))


def time_pair(a, b, stdin=os.devnull):
    import statistics
    for _ in range(5):
        paired.run_once(a, stdin, ".")
        paired.run_once(b, stdin, ".")
    ratios = []
    for _ in range(runs):
        x = paired.run_once(a, stdin, ".")[0]
        y = paired.run_once(b, stdin, ".")[0]
        ratios.append(x / y)
    return statistics.median(ratios)


def verdict(value, limit):
    return f"at most {limit} ({'met' if value <= limit else 'NOT MET'})"


def time_in_namespace(a, b, stdin=os.devnull):
    """A against B with both spawned inside one namespace: bench/paired.py
    runs in it and preloads the clock for the two commands alone."""
    p = subprocess.run(NS + [sys.executable, os.path.join(here, "paired.py"), "--json", "--runs", str(runs),
                             "--preload", vclock, "--stdin", stdin, "--a", shlex.join(a), "--b", shlex.join(b)],
                       capture_output=True, text=True, check=True)
    return json.loads(p.stdout)


def output_of(command, stdin=os.devnull):
    with open(stdin, "rb") as fin:
        return subprocess.run(NS + CLOCK + command, stdin=fin, capture_output=True).stdout


# The references do the same work: they print the same bytes.
for ours, reference, stdin in ((quorvel, ref_quorvel, os.devnull), (zovez, ref_zovez, answer)):
    if output_of([ours], stdin) != output_of([reference], stdin):
        sys.exit(f"{reference} does not print what {ours} prints")


# ---- wall time -------------------------------------------------------------
r = time_pair(NS + CLOCK + [quorvel], NS + CLOCK + DATE)
row("quorvel, redirected output / `date +%m-%d-%Y`", f"{r:.2f} ×", "1", verdict(round(r, 2), 1.0))
r = time_pair(NS + CLOCK + [quorvel], NS + CLOCK + TRUE)
row("quorvel, redirected output / `/bin/true`", f"{r:.2f} ×", "1", verdict(round(r, 2), 1.1))
r = time_pair(NS + [quorvel], NS + TRUE)
row("quorvel without the clock preloaded (the refused-clock path) / `/bin/true`", f"{r:.2f} ×", "1")
r = time_pair(NS + CLOCK + [zovez], NS + CLOCK + SHELL_LINE, stdin=answer)
row("zovez, answer from a file, running quorvel / `sh -c 'echo 1996 > zovez.txt; date'`",
    f"{r:.2f} ×", "1", verdict(round(r, 2), 1.0))
r = time_pair(NS + CLOCK + [quorvel], NS + CLOCK + [ref_quorvel])
row("quorvel / its C reference, each under the wrapper", f"{r:.2f} ×", "`ref_quorvel`: 1")
r = time_in_namespace([quorvel], [ref_quorvel])
row("quorvel / its C reference, inside one namespace (the wrapper not counted)",
    f"{r['ratio']:.2f} × ({r['a_ms']:.2f} ms)", f"`ref_quorvel`: 1 ({r['b_ms']:.2f} ms)",
    verdict(round(r["ratio"], 2), 1.03))
r = time_pair(NS + CLOCK + [zovez], NS + CLOCK + [ref_zovez], stdin=answer)
row("zovez with quorvel / its C reference, each under the wrapper", f"{r:.2f} ×", "`ref_zovez`: 1")
r = time_in_namespace([zovez], [ref_zovez], stdin=answer)
row("zovez with quorvel / its C reference, inside one namespace (the wrapper not counted)",
    f"{r['ratio']:.2f} × ({r['a_ms']:.2f} ms)", f"`ref_zovez`: 1 ({r['b_ms']:.2f} ms)",
    verdict(round(r["ratio"], 2), 1.0))


# ---- system calls ----------------------------------------------------------
def trace(command, stdin=os.devnull, first=False):
    """The system calls of a command and the processes it starts (of its
    first process alone when `first`)."""
    out = os.path.join(work, "trace")
    with open(stdin, "rb") as fin, open(os.devnull, "wb") as fout:
        subprocess.run(NS + ["strace", "-f", "-qq", "-o", out, "-E", f"LD_PRELOAD={vclock}"] + command,
                       stdin=fin, stdout=fout, stderr=fout)
    raw = [l for l in open(out, encoding="latin-1")]
    if first and raw:
        pid = raw[0].split()[0]
        raw = [l for l in raw if l.split()[0] == pid]
    lines = [re.sub(r"^\d+ +", "", l) for l in raw]
    return [l for l in lines if re.match(r"[a-z_0-9]+\(", l)]


def loader_calls(lines):
    # the loader's last step is unmapping its cache, after the thread set-up
    seen_rseq = False
    for i, l in enumerate(lines):
        if l.startswith("rseq("):
            seen_rseq = True
        if seen_rseq and l.startswith("munmap("):
            return i + 1
    return len(lines)


def count(lines, prefix):
    return sum(1 for l in lines if l.startswith(prefix))


def by_call(lines):
    """The calls after the loader's, by name, the most frequent first."""
    names = collections.Counter(l.split("(", 1)[0] for l in lines[loader_calls(lines):])
    return ", ".join(f"{n} {c}" for n, c in sorted(names.items(), key=lambda x: (-x[1], x[0])))


q, d = trace([quorvel]), trace(DATE)
row("system calls of one quorvel run (under strace, the clock preloaded)", str(len(q)), f"`date`: {len(d)}")
row("  of them the loader's", str(loader_calls(q)), f"`date`: {loader_calls(d)}")
row("  of them `rt_sigaction`", str(count(q, "rt_sigaction(")), f"`date`: {count(d, 'rt_sigaction(')}")
z = trace([zovez], stdin=answer)
getdents = [l for l in z if l.startswith("getdents64(")]
listed = sum(int(m.group(1)) for m in (re.search(r"= (\d+)$", l.strip()) for l in getdents) if m)
row("zovez and quorvel: folder listings (`getdents64` calls, bytes)", f"{len(getdents)}, {listed} B", "")
row("zovez: redirected input, `read` of standard input, `ioctl(TCGETS)`",
    f"{count(z, 'read(0,')}, {count(z, 'ioctl(0, TCGETS')}", "")
rq, rz = trace([ref_quorvel]), trace([ref_zovez], stdin=answer)
row("system calls of quorvel / of its C reference", f"{len(q)} (the loader's {loader_calls(q)})",
    f"`ref_quorvel`: {len(rq)} (the loader's {loader_calls(rq)})")
row("  after the loader, by call", by_call(q), f"`ref_quorvel`: {by_call(rq)}")
row("system calls of zovez with quorvel / of the C references", str(len(z)), f"`ref_zovez`: {len(rz)}")
row("  of zovez's own process after the loader, by call", by_call(trace([zovez], answer, True)),
    f"`ref_zovez`: {by_call(trace([ref_zovez], answer, True))}")


# ---- memory ------------------------------------------------------------------
def max_rss(command, stdin=os.devnull):
    with open(stdin, "rb") as fin:
        p = subprocess.run(NS + ["/usr/bin/time", "-f", "%M"] + CLOCK + command, stdin=fin,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(p.stderr.strip().splitlines()[-1])


row("maximum resident memory, quorvel", f"{max_rss([quorvel])} KB",
    f"`date`: {max_rss(DATE)} KB; `/bin/true`: {max_rss(TRUE)} KB")
row("maximum resident memory, zovez with quorvel", f"{max_rss([zovez], answer)} KB",
    f"the shell line: {max_rss(SHELL_LINE)} KB")


# ---- terminal bytes ----------------------------------------------------------
def keys(command, *options):
    p = subprocess.run([sys.executable, os.path.join(here, "keys.py"), *options, "--"] + command,
                       capture_output=True, text=True, check=True)
    return json.loads(p.stdout)


ours = keys(NS + CLOCK + [zovez], "--insert-key", "\\x1b[2~")
readline = keys(["bash", "--norc", "-c", 'read -e -p "En quelle annee sommes-nous? " x'])
# readline's figures as the release notes measured them, where lower than here
LIMITS = {"question": 45, "typed at the end": 1, "Backspace at the end": 3, "Left": 1, "Right": 1,
          "Home": 19, "End": 19, "inserted in the middle": 5, "Backspace in the middle": 5}
for k, limit in LIMITS.items():
    o, rl = ours[k][0], readline[k][0]
    row(f"terminal bytes: {k}", str(o), f"readline: {rl}", verdict(o, min(limit, rl) if k != "question" else limit))
row("terminal bytes: cursor shape with the question", str(ours["cursor shape"][0]),
    f"readline: {readline['cursor shape'][0]}", "(DECSCUSR, apart from the drawing)")
row("terminal bytes: bracketed paste asked with the question", str(ours["paste mode"][0]),
    f"readline: {readline['paste mode'][0]}", "(DECSET 2004, apart from the drawing)")

# ---- DOS programs --------------------------------------------------------------
DOS_RUNS, CYCLES = 50, 10000
if os.path.exists(f"{build}/dos/QUORVEL.EXE") and subprocess.run(["sh", "-c", "command -v dosbox"],
                                                                 capture_output=True).returncode == 0:
    p = subprocess.run(["bash", os.path.join(here, "dosbox.sh"), f"{build}/dos/QUORVEL.EXE", str(DOS_RUNS),
                        str(CYCLES)], capture_output=True, text=True, check=True)
    _, _, empty, com, qv = (float(x) for x in p.stdout.split())
    com_ms, qv_ms = (com - empty) / DOS_RUNS * 1000, (qv - empty) / DOS_RUNS * 1000
    times = f" ({qv_ms / com_ms:.0f} × the .COM)" if com_ms >= 0.1 else ""
    row(f"DOSBox at fixed {CYCLES} cycles, {DOS_RUNS} runs in one session: one QUORVEL run (output to NUL)",
        f"{qv_ms:.1f} ms{times}",
        "a 4-byte .COM that only exits: " + (f"{com_ms:.1f} ms" if com_ms >= 0.1 else "below 0.1 ms"),
        "(no target)")
for name, limit in (("QUORVEL.EXE", 16384), ("ZOVEZ.EXE", 24576), ("INSTALL.EXE", 16384)):
    path = f"{build}/dos/{name}"
    size = os.path.getsize(path) if os.path.exists(path) else -1
    row(f"size of {name}", f"{size} B", "", verdict(size, limit) + " B")

print(f"| Measure | This build | Reference | Target |\n|---|---|---|---|")
for m, o, ref, t in rows:
    print(f"| {m} | {o} | {ref} | {t} |")
print(f"\nwall times: {runs} paired runs (A B A B), the median of the pair ratios")
