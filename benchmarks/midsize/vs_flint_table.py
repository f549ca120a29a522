#!/usr/bin/env python3
"""Mid-size speed table: tessary against const_flint3, whole process, medians.

    vs_flint_table.py TESSARY_EXE [PAIRS] [ROW ...]

Runs every row (or the named ones) PAIRS times (default 3), alternating
tessary and the peer run by run, in a scratch folder, and prints one line per
row: median whole-process seconds of each, their ratio, tessary's median
"Total Computation Time" and printed "Multi-core Efficiency", its peak
resident memory (largest) against its printed "Memory Needed", and the first 16 hex
digits of the sha256 of its decimal digit file (equal before and after a
change that must not change the output). Then the phase split of Benchmark Pi
25,000,000 with one thread and with all threads (median of PAIRS runs).

BEFORE=EXE adds a build to compare (run first in every pair, its median and
ratio in two more columns; a row whose digits differ from it is marked).
"runnable threads" is the mean number of tessary's threads that are running
or waiting for a processor, polled from /proc: the program's own parallelism,
which stays meaningful when other work holds the processors.

Rows: pi2^20_1t pi2^20 pi2^21 pi2^22 pi1e7_1t pi1e7 pi25m_1t pi25m e log2 log10
zeta3 catalan euler pi1e8_1t pi1e8. The default set leaves out the 10^8 rows. PEER (default
/tmp/peers/bin/const_flint3) is the peer; PHASES=0 skips the phase split.
"""
import hashlib
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pi"))
from phase_split import run as phase_run  # noqa: E402

THREADS = os.cpu_count() or 1
K = 0
while (1 << K) < THREADS and K < 8:
    K += 1


def custom(constant_id, digits, k, algorithm=None):
    """Console keys of Custom Compute: constant, digits, hex off, threads, go."""
    keys = f"3\n1\n{constant_id}\n"
    if algorithm is not None:
        keys += f"2\n{algorithm}\n"
    return keys + f"3\n{digits}\n4\n0\n5\n{k}\n0\n"


def bench_pi(option, multi=True):
    """Console keys of Benchmark Pi for a size option ("1", or "0 20")."""
    keys = "0\n" + ("1\n" if multi else "0\n") if THREADS > 1 else "0\n"
    return keys + "\n".join(option.split()) + "\n"


# name: (label, tessary keys, peer constant, digits, peer threads)
ROWS = {
    "pi2^20_1t": ("Benchmark Pi 2^20, 1 thread", bench_pi("0 20", False), "pi", 1048576, 1),
    "pi2^20": ("Benchmark Pi 2^20", bench_pi("0 20"), "pi", 1048576, THREADS),
    "pi2^21": ("Benchmark Pi 2^21", bench_pi("0 21"), "pi", 2097152, THREADS),
    "pi2^22": ("Benchmark Pi 2^22", bench_pi("0 22"), "pi", 4194304, THREADS),
    "pi1e7_1t": ("Pi 10^7, 1 thread", custom(3, 10000000, 0), "pi", 10000000, 1),
    "pi1e7": ("Pi 10^7", custom(3, 10000000, K), "pi", 10000000, THREADS),
    "pi25m_1t": ("Benchmark Pi 25,000,000, 1 thread", bench_pi("1", False), "pi", 25000000, 1),
    "pi25m": ("Benchmark Pi 25,000,000", bench_pi("1"), "pi", 25000000, THREADS),
    "e": ("e 10^7", custom(2, 10000000, K), "e", 10000000, THREADS),
    "log2": ("Log(2) 10^7", custom(4, 10000000, K), "log2", 10000000, THREADS),
    "log10": ("Log(10) 10^7", custom(5, 10000000, K), "log10", 10000000, THREADS),
    "zeta3": ("Zeta(3) 10^7", custom(8, 10000000, K), "zeta3", 10000000, THREADS),
    "catalan": ("Catalan (Lupas) 10^7", custom(9, 10000000, K, 1), "catalan", 10000000, THREADS),
    "euler": ("Euler-Mascheroni 10^7", custom(10, 10000000, K), "euler", 10000000, THREADS),
    "pi1e8_1t": ("Benchmark Pi 100,000,000, 1 thread", bench_pi("3", False), "pi", 100000000, 1),
    "pi1e8": ("Benchmark Pi 100,000,000", bench_pi("3"), "pi", 100000000, THREADS),
}
DEFAULT = [n for n in ROWS if not n.startswith("pi1e8")]


def number(pattern, text):
    m = re.search(pattern, text)
    return float(m.group(1).replace(",", "")) if m else float("nan")


class Sampler(threading.Thread):
    """Polls a running process: the mean number of its threads that are
    runnable (running or waiting for a processor), which shows the program's
    own parallelism even when other work holds the processors, and its peak
    resident memory."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.samples, self.runnable, self.peak_kb = pid, 0, 0, 0
        self.stop = False

    def run(self):
        base = f"/proc/{self.pid}"
        while not self.stop:
            try:
                r = 0
                for tid in os.listdir(base + "/task"):
                    try:
                        with open(f"{base}/task/{tid}/stat") as fh:
                            text = fh.read()
                        r += text[text.rindex(")") + 2] == "R"
                    except OSError:
                        pass
                with open(base + "/status") as fh:
                    for line in fh:
                        if line.startswith("VmHWM:"):
                            self.peak_kb = max(self.peak_kb, int(line.split()[1]))
                self.samples += 1
                self.runnable += r
            except (OSError, ValueError):
                return
            # Reading /proc at 500 Hz slowed a one-thread Pi 10^8 from 55 s
            # unwatched to 72 s; at 50 Hz it takes 57 s. VmHWM is a
            # high-water mark, so the slower polling keeps the peak.
            time.sleep(0.02)


def run_tessary(exe, keys, work):
    for f in os.listdir(work):
        os.remove(os.path.join(work, f))
    t0 = time.monotonic()
    p = subprocess.Popen([exe], cwd=work, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT)
    sampler = Sampler(p.pid)
    sampler.start()
    out, _ = p.communicate(keys.encode())
    whole = time.monotonic() - t0
    sampler.stop = True
    sampler.join()
    text = out.decode("utf-8", "replace")
    if p.returncode != 0:
        sys.exit(f"{exe} ended with exit code {p.returncode}:\n{text[-2000:]}")
    digest = "-"
    for f in sorted(os.listdir(work)):
        if " - Dec - " in f and f.endswith(".txt"):
            with open(os.path.join(work, f), "rb") as fh:
                digest = hashlib.sha256(fh.read()).hexdigest()[:16]
    needed = re.search(r"Allocating and Reserving Memory\.\.\. +([0-9.]+ [KMG]B)", text)
    return {
        "whole": whole,
        "computation": number(r"Total Computation Time:\s+([0-9.,]+)", text),
        "efficiency": number(r"Multi-core Efficiency:\s+([0-9.]+)", text),
        "needed": needed.group(1) if needed else "?",
        "peak": sampler.peak_kb / 1024,
        "runnable": sampler.runnable / max(1, sampler.samples),
        "sha": digest,
    }


def run_peer(peer, constant, digits, threads, work):
    t0 = time.monotonic()
    subprocess.run([peer, constant, str(digits), "-t", str(threads), "-o",
                    os.path.join(work, "peer.txt")], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    whole = time.monotonic() - t0
    os.remove(os.path.join(work, "peer.txt"))
    return whole


def main():
    exe = os.path.abspath(sys.argv[1])
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    names = sys.argv[3:] or DEFAULT
    peer = os.environ.get("PEER", "/tmp/peers/bin/const_flint3")
    work = tempfile.mkdtemp(prefix="midsize_")
    try:
        print(f"{THREADS} threads, {pairs} pair(s), load {os.getloadavg()[0]:.2f}")
        before = os.environ.get("BEFORE")
        head = f"| work | tessary | {os.path.basename(peer)} | ratio |"
        if before:
            head += " before | before ratio |"
        head += (" computation | Multi-core Efficiency | runnable threads "
                 "| peak / Memory Needed | sha256 |")
        print(head)
        print("|---" * (head.count("|") - 1) + "|")
        for name in names:
            label, keys, constant, digits, threads = ROWS[name]
            ts, bs, ps = [], [], []
            for _ in range(pairs):
                if before:
                    bs.append(run_tessary(os.path.abspath(before), keys, work))
                ts.append(run_tessary(exe, keys, work))
                ps.append(run_peer(peer, constant, digits, threads, work))
            med = lambda rows, key: statistics.median(r[key] for r in rows)
            tw, pw = med(ts, "whole"), statistics.median(ps)
            line = f"| {label} | {tw:.2f} s | {pw:.2f} s | {tw / pw:.2f} |"
            if before:
                bw = med(bs, "whole")
                line += f" {bw:.2f} s | {bw / pw:.2f} |"
                if bs[0]["sha"] != ts[0]["sha"]:
                    line += " DIGITS DIFFER |"
            line += (f" {med(ts, 'computation'):.2f} s | {med(ts, 'efficiency'):.0f}% | "
                     f"{med(ts, 'runnable'):.2f} | {max(t['peak'] for t in ts):.0f} MiB / "
                     f"{ts[0]['needed']} | {ts[0]['sha']} |")
            print(line, flush=True)
        if os.environ.get("PHASES", "1") != "0":
            builds = [os.path.abspath(before), exe] if before else [exe]
            for kind, title in (("0", "one thread"), ("1", "all threads")):
                rows = {x: [] for x in builds}
                needed = "?"
                for _ in range(pairs):
                    for x in builds:
                        for f in os.listdir(work):
                            os.remove(os.path.join(work, f))
                        old = os.getcwd()
                        os.chdir(work)
                        try:
                            phases, end, code, peak, needed = phase_run(x, "1", kind)
                        finally:
                            os.chdir(old)
                        row = dict(phases)
                        row["whole process"] = end
                        row["peak MiB"] = peak
                        rows[x].append(row)
                print(f"\nBenchmark Pi 25,000,000, {title}: median seconds of {pairs} "
                      f"(Memory Needed {needed}){'; before, after' if before else ''}")
                for key in rows[exe][0]:
                    cells = "".join(f" {statistics.median(r.get(key, 0.0) for r in rows[x]):8.3f}"
                                    for x in builds)
                    print(f"  {key:<22}{cells}")
        print(f"load {os.getloadavg()[0]:.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
