#!/usr/bin/env bash
# Thread scaling of the table build and the proved decimal conversion: the
# conv benchmark on one thread and on all, alternating, with the process's
# CPU seconds beside the wall seconds and the load before each run. With two
# executables (before and after a change) the four runs alternate per round.
#
#   scaling.sh CONV_EXE [CONV_EXE2] [WORDS] [ROUNDS]
#
# WORDS defaults to 10,380,000 (10^8 digits), ROUNDS to 3; quote medians.
set -euo pipefail
exes=("$1"); shift
if [ $# -gt 0 ] && [ -x "$1" ]; then exes+=("$1"); shift; fi
words=${1:-10380000}
rounds=${2:-3}
k=0
while [ $((1 << k)) -lt "$(nproc)" ]; do k=$((k + 1)); done
for r in $(seq 1 "$rounds"); do
    for exe in "${exes[@]}"; do
        for kk in 0 "$k"; do
            load=$(cut -d' ' -f1 /proc/loadavg)
            out=$(/usr/bin/time -f "cpu_s=%U+%S wall_s=%e" "$exe" "$words" "$kk" 2>&1)
            echo "round $r  $(basename "$exe")  load $load  $(echo "$out" | tr '\n' ' ')"
        done
    done
done
