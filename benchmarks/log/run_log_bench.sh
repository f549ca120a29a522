#!/usr/bin/env bash
# Whole-program Log(2) and Log(10) timings of tessary against the peer
# programs (general-purpose libraries computing the same digits), all threads
# and one thread, with the digits checked against the peer's.
#
#   run_log_bench.sh TESSARY_EXE [DIGITS...]     (default 10000000)
#
# CONSTANTS (default "log2 log10") and ALGORITHM (menu entry: 1 Machin 1,
# 2 Machin 2, 3 Compute and Verify; default 1) choose the runs. tessary runs
# Custom Compute (Ram Only, hexadecimal off) in a scratch folder; its "Total
# Computation Time" and "Memory Needed" come from the console, wall time and
# peak resident memory from /usr/bin/time -v, as for the peers (PEERS,
# default /tmp/peers/bin: const_flint3 and const_arb, run with all threads
# and with one). Peers write exactly N digits after the point.
set -euo pipefail
exe=$(readlink -f "$1"); shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000000)
peers=${PEERS:-/tmp/peers/bin}
algorithm=${ALGORITHM:-1}
threads=$(nproc)
work=$(mktemp -d /tmp/log_bench_XXXXXX)
trap 'rm -rf "$work"' EXIT

# k for the Threading Mode dialog: ceil(log2(threads)), at most 8.
k=0; while [ $((1 << k)) -lt "$threads" ] && [ $k -lt 8 ]; do k=$((k + 1)); done

seconds() {  # wall seconds from a /usr/bin/time -v report
    awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,t,":"); s=0; for(i=1;i<=n;i++) s=s*60+t[i]; print s}' "$1"
}
peak() { awk '/Maximum resident/ {printf "%.0f", $6/1024}' "$1"; }

for constant in ${CONSTANTS:-log2 log10}; do
    id=4; name="Log(2)"
    if [ "$constant" = log10 ]; then id=5; name="Log(10)"; fi
    for d in "${sizes[@]}"; do
        echo "$name, $d digits, algorithm $algorithm"
        for kk in $k 0; do
            (cd "$work" && rm -rf ./*.txt &&
             printf '3\n1\n%s\n2\n%s\n3\n%s\n4\n0\n5\n%s\n0\n' "$id" "$algorithm" "$d" "$kk" >in &&
             /usr/bin/time -v "$exe" <in >out 2>time || true)
            comp=$(tr -s ' ' <"$work/out" | awk -F': ' '/^Total Computation Time/ {split($2,a," "); print a[1]}')
            est=$(tr -s ' ' <"$work/out" | awk '/Allocating and Reserving Memory/ {print $(NF-1), $NF}')
            printf '  %-26s wall %8.2f s   peak %6s MiB   computation %s s   estimate %s\n' \
                "tessary k=$kk" "$(seconds "$work/time")" "$(peak "$work/time")" "$comp" "$est"
            # The all-threads run's decimal file (Verification in a verify run).
            if [ "$kk" = "$k" ]; then
                f=$(ls "$work/$name - Dec - "*.txt 2>/dev/null | tail -n 1)
                [ -n "$f" ] && cp "$f" "$work/tessary.keep"
            fi
            grep -q "do not match" "$work/out" && echo "  VERIFICATION FAILED"
        done
        for peer in const_flint3 const_arb; do
            [ -x "$peers/$peer" ] || continue
            for t in "$threads" 1; do
                /usr/bin/time -v "$peers/$peer" "$constant" "$d" -t "$t" -o "$work/$peer.txt" \
                    >/dev/null 2>"$work/time" </dev/null || true
                printf '  %-26s wall %8.2f s   peak %6s MiB\n' "$peer ($t threads)" \
                    "$(seconds "$work/time")" "$(peak "$work/time")"
            done
        done
        # tessary's digits after the point against the fastest peer's.
        if [ -f "$work/const_flint3.txt" ] && [ -f "$work/tessary.keep" ]; then
            if cmp -s <(tail -c +3 "$work/tessary.keep") "$work/const_flint3.txt"; then
                echo "  digits: identical to const_flint3's"
            else
                echo "  digits: DIFFER from const_flint3's"
            fi
        fi
        rm -f "$work"/*.txt "$work/tessary.keep"
    done
done
