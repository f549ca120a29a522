#!/usr/bin/env python3
"""Phase splits of two builds side by side, alternating run by run.

    phase_ab.py EXE_A EXE_B DIGITS_OPTION PAIRS [THREAD_TYPE]

Runs A, B, A, B, ... (PAIRS of each; options as for phase_split.py) in the
current folder and prints, per phase and for the whole process, the median
seconds of each build and the ratio B/A, then the load average. The share of
computing is series + final steps + conversion table + conversion over the
whole process.
"""
import os
import statistics
import sys

from phase_split import run

COMPUTING = {"series + final steps", "conversion table", "conversion"}


def main():
    a, b, option, pairs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    kind = sys.argv[5] if len(sys.argv) > 5 else "1"
    load_before = os.getloadavg()[0]
    results = {a: [], b: []}
    for _ in range(pairs):
        for exe in (a, b):
            phases, end, code, _, _ = run(exe, option, kind)
            if code != 0:
                sys.exit(f"{exe} ended with exit code {code}")
            row = dict(phases)
            row["whole process"] = end
            row["computing share"] = sum(row.get(n, 0.0) for n in COMPUTING) / end
            results[exe].append(row)
    names = list(results[a][0].keys())
    print(f"  {'phase (seconds)':<22} {'A median':>9} {'B median':>9}   B/A")
    for name in names:
        ma = statistics.median(r.get(name, 0.0) for r in results[a])
        mb = statistics.median(r.get(name, 0.0) for r in results[b])
        ratio = f"{mb / ma:6.2f}" if ma > 0 else "     -"
        print(f"  {name:<22} {ma:9.3f} {mb:9.3f} {ratio}")
    print(f"  A = {a}\n  B = {b}\n  {pairs} pairs, load average {load_before:.2f} before, "
          f"{os.getloadavg()[0]:.2f} after")


if __name__ == "__main__":
    main()
