#!/usr/bin/env python3
"""Phase split of one whole Benchmark Pi run, read from the console as it comes.

    phase_split.py TESSARY_EXE DIGITS_OPTION [THREAD_TYPE]

DIGITS_OPTION is the size option of the Benchmark Pi menu (3 = 100,000,000,
6 = 1,000,000,000; "0 20" = the 2^20 row of the power-of-two list); THREAD_TYPE
is 1 (multi-threaded, default) or 0. The program runs in the current folder.
Each console text arrives in one write, so the moment a phase's first text
appears marks the phase boundary; writing ends at the last "digits written"
(the read-back of the last digits, the closing clock measurement and the
summary follow). Prints seconds per phase, the whole, the peak resident
memory and the printed "Memory Needed".

Peer runs (const_flint3 and friends) print their own compute_s, convert_s and
write_s on standard error; run them beside this under /usr/bin/time -v.
"""
import os
import re
import subprocess
import sys
import time

MARKS = [
    ("start-up", b"Allocating and Reserving Memory..."),
    ("memory commit", b"Constructing FFT lookup tables..."),
    ("FFT tables", b"Begin Computation:"),
    ("clock", b"Summing Series:"),
    ("series + final steps", b"Constructing Base Conversion Table:"),
    ("conversion table", b"Base Converting ("),
    ("conversion", b"Writing Decimal Digits:"),
    ("writing digits", b"digits written"),
    ("read-back + clock", b"End Time:"),
]
LAST = {b"digits written"}


def run(exe, option, kind="1"):
    """One run: ([(phase, seconds)], whole seconds, exit code, peak MiB, Memory Needed)."""
    option = option.split()
    keys = "0\n" + (kind + "\n" if os.cpu_count() > 1 else "") + "\n".join(option) + "\n"
    t0 = time.monotonic()
    p = subprocess.Popen([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
    p.stdin.write(keys.encode())
    p.stdin.close()
    seen = {}
    buf = b""
    needed = "?"
    while True:
        chunk = p.stdout.read(65536)
        now = time.monotonic() - t0
        if not chunk:
            break
        buf += chunk
        for _, mark in MARKS:
            if mark in buf and (mark not in seen or mark in LAST):
                seen[mark] = now
                if mark in LAST:
                    buf = buf.replace(mark, b"")
        m = re.search(rb"Allocating and Reserving Memory\.\.\. +([0-9.]+ [KMG]B)", buf)
        if m:
            needed = m.group(1).decode()
        if len(buf) > 1 << 16:
            buf = buf[-4096:]
    _, status, usage = os.wait4(p.pid, 0)
    end = time.monotonic() - t0
    phases = []
    prev = 0.0
    for name, mark in MARKS:
        if mark not in seen:
            continue
        phases.append((name, seen[mark] - prev))
        prev = seen[mark]
    phases.append(("summary + exit", end - prev))
    return phases, end, os.waitstatus_to_exitcode(status), usage.ru_maxrss / 1024, needed


def main():
    kind = sys.argv[3] if len(sys.argv) > 3 else "1"
    phases, end, code, peak, needed = run(sys.argv[1], sys.argv[2], kind)
    for name, seconds in phases:
        print(f"  {name:<22} {seconds:8.3f} s")
    print(f"  {'whole process':<22} {end:8.3f} s   exit {code}")
    print(f"  peak {peak:.1f} MiB   Memory Needed {needed}")


if __name__ == "__main__":
    main()
