#!/usr/bin/env bash
# Benchmark Pi (all threads, whole process) side by side with the const_flint3
# peer, alternating tessary and peer, with the phase split of both, their peak
# memory, and a dd of the digit file's size to the same folder (with and
# without a sync).
#
#   vs_flint.sh TESSARY_EXE [OPTION:PAIRS ...]   (default 1:1 3:3 6:1)
#
# OPTION is the Benchmark Pi size option (1 = 25,000,000, 3 = 100,000,000,
# 6 = 1,000,000,000 digits), PAIRS how many tessary/peer pairs to run. Runs
# in a scratch folder below $WORK (default /tmp); the peer is $PEER (default
# /tmp/peers/bin/const_flint3, built by shared/peers/build_flint3.sh).
set -euo pipefail
exe=$(readlink -f "$1"); shift
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(1:1 3:3 6:1)
here=$(cd "$(dirname "$0")" && pwd)
peer=${PEER:-/tmp/peers/bin/const_flint3}
threads=$(nproc)
work=$(mktemp -d "${WORK:-/tmp}/pi_vs_XXXXXX")
trap 'rm -rf "$work"' EXIT
digits_of() { case $1 in 1) echo 25000000 ;; 2) echo 50000000 ;; 3) echo 100000000 ;;
    4) echo 250000000 ;; 5) echo 500000000 ;; 6) echo 1000000000 ;; *) echo 0 ;; esac; }

for run in "${runs[@]}"; do
    opt=${run%%:*}; pairs=${run##*:}; d=$(digits_of "$opt")
    echo "== Pi $d digits, $threads threads, $pairs pair(s); load: $(cut -d' ' -f1-3 /proc/loadavg)"
    for i in $(seq 1 "$pairs"); do
        rm -f "$work"/*.txt
        echo "-- tessary, pair $i"
        (cd "$work" && python3 "$here/phase_split.py" "$exe" "$opt")
        rm -f "$work"/*.txt
        echo "-- const_flint3, pair $i"
        /usr/bin/time -f "  whole process %e s   peak %M KB" \
            "$peer" pi "$d" -t "$threads" -o "$work/flint.txt" 2>&1 >/dev/null |
            grep -E 'compute_s|convert_parts|whole process' | sed 's/^/  /'
    done
    rm -f "$work"/*.txt
    bytes=$((d + 2))
    # The digit writer syncs its staged file before the rename that publishes
    # it, so the like-for-like figure is the dd that syncs too.
    echo "-- dd of $bytes bytes (bs=1M) to the same folder, then with conv=fsync"
    for sync in "" conv=fsync; do
        /usr/bin/time -f "  dd ${sync:-(page cache)} %e s" dd if=/dev/zero of="$work/dd.bin" \
            bs=1M count=$(((bytes + 1048575) / 1048576)) $sync status=none
        rm -f "$work/dd.bin"
    done
done
