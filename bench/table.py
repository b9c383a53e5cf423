#!/usr/bin/env python3
"""The performance table of the Linux programs against their references.

Called by bench/run.sh, which prepares the environment: a drive C: with
C:\\QUORVEL\\zovez.txt holding 1996, the working directory there, TZ, and
VCLOCK_START. Every command, ours and the references, runs the same way:
inside `unshare --user --map-root-user` (where the kernel refuses to set the
clock) with the virtual clock preloaded, unless the row says otherwise.

usage: table.py BUILD_DIR RUNS
"""
import json
import os
import re
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import paired  # noqa: E402

build, runs = os.path.abspath(sys.argv[1]), int(sys.argv[2])
vclock = f"{build}/tests/libvclock.so"
quorvel, zovez = f"{build}/bin/quorvel", f"{build}/bin/zovez"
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


# ---- system calls ----------------------------------------------------------
def trace(command, stdin=os.devnull):
    out = os.path.join(work, "trace")
    with open(stdin, "rb") as fin, open(os.devnull, "wb") as fout:
        subprocess.run(NS + ["strace", "-f", "-qq", "-o", out, "-E", f"LD_PRELOAD={vclock}"] + command,
                       stdin=fin, stdout=fout, stderr=fout)
    lines = [re.sub(r"^\d+ +", "", l) for l in open(out, encoding="latin-1")]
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
for name, limit in (("QUORVEL.EXE", 16384), ("ZOVEZ.EXE", 24576), ("INSTALL.EXE", 16384)):
    path = f"{build}/dos/{name}"
    size = os.path.getsize(path) if os.path.exists(path) else -1
    row(f"size of {name}", f"{size} B", "", verdict(size, limit) + " B")

print(f"| Measure | This build | Reference | Target |\n|---|---|---|---|")
for m, o, ref, t in rows:
    print(f"| {m} | {o} | {ref} | {t} |")
print(f"\nwall times: {runs} paired runs (A B A B), the median of the pair ratios")
