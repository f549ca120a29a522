#!/usr/bin/env bash
# Whole-program Euler-Mascheroni timings of tessary against the peer programs
# (general-purpose libraries computing the same digits), all threads and one
# thread, with the digits checked against the fastest peer's.
#
#   run_euler_bench.sh TESSARY_EXE [DIGITS...]     (default 1000000 10000000)
#
# ALGORITHM chooses the menu entry (1 Brent-McMillan with Refinement, 2
# Brent-McMillan, 3 Compute and Verify; default 1); ONE_THREAD=0 leaves out
# the one-thread runs. tessary runs Custom Compute (Ram Only, hexadecimal off)
# in a scratch folder: "Total Computation Time" and "Memory Needed" from its
# console, wall time and peak resident memory from /usr/bin/time -v, as for
# the peers (PEERS, default /tmp/peers/bin: const_flint3, const_arb).
set -euo pipefail
exe=$(readlink -f "$1"); shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000000 10000000)
peers=${PEERS:-/tmp/peers/bin}
algorithm=${ALGORITHM:-1}
threads=$(nproc)
work=$(mktemp -d /tmp/euler_bench_XXXXXX)
trap 'rm -rf "$work"' EXIT

# k for the Threading Mode dialog: ceil(log2(threads)), at most 8.
k=0; while [ $((1 << k)) -lt "$threads" ] && [ $k -lt 8 ]; do k=$((k + 1)); done
counts="$k"; [ "${ONE_THREAD:-1}" = 0 ] || counts="$k 0"
tcounts="$threads"; [ "${ONE_THREAD:-1}" = 0 ] || tcounts="$threads 1"

report() {  # label, /usr/bin/time -v file, extra text
    awk -v label="$1" -v extra="$3" '
        /Elapsed \(wall clock\)/ { split($NF, t, ":"); s = 0; for (i = 1; i in t; i++) s = s * 60 + t[i] }
        /Maximum resident/ { rss = $6 / 1024 }
        END { printf "  %-24s wall %8.2f s   peak %6.0f MiB%s\n", label, s, rss, extra }' "$2"
}

echo "load: $(uptime)"
for d in "${sizes[@]}"; do
    echo "Euler-Mascheroni constant, $d digits, algorithm $algorithm"
    for kk in $counts; do
        (cd "$work" && rm -f ./*.txt &&
         printf '3\n1\n10\n2\n%s\n3\n%s\n4\n0\n5\n%s\n0\n' "$algorithm" "$d" "$kk" >in &&
         /usr/bin/time -v "$exe" <in >out 2>time || true)
        comp=$(tr -s ' ' <"$work/out" | awk -F': ' '/^Total Computation Time/ {split($2, a, " "); print a[1]}')
        est=$(tr -s ' ' <"$work/out" | awk '/Allocating and Reserving Memory/ {print $(NF-1), $NF}')
        report "tessary k=$kk" "$work/time" "   computation $comp s   estimate $est"
        grep -q "do not match" "$work/out" && echo "  VERIFICATION FAILED"
        if [ "$kk" = "$k" ]; then
            f=$(ls "$work/Euler's Constant - Dec - "*.txt 2>/dev/null | tail -n 1)
            [ -n "$f" ] && cp "$f" "$work/tessary.keep"
        fi
    done
    for peer in const_flint3 const_arb; do
        [ -x "$peers/$peer" ] || continue
        for t in $tcounts; do
            /usr/bin/time -v "$peers/$peer" euler "$d" -t "$t" -o "$work/$peer.txt" \
                >/dev/null 2>"$work/time" </dev/null || true
            report "$peer ($t threads)" "$work/time" ""
        done
    done
    if [ -f "$work/const_flint3.txt" ] && [ -f "$work/tessary.keep" ]; then
        if cmp -s <(tail -c +3 "$work/tessary.keep") "$work/const_flint3.txt"; then
            echo "  digits: identical to const_flint3's"
        else
            echo "  digits: DIFFER from const_flint3's"
        fi
    fi
    rm -f "$work"/*.txt "$work/tessary.keep"
done
