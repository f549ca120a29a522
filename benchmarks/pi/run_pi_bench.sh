#!/usr/bin/env bash
# Whole-program Pi timings of tessary against the peer programs (general-
# purpose libraries computing the same digits), all threads and one thread.
#
#   run_pi_bench.sh TESSARY_EXE [DIGITS...]     (default 1048576 10000000 25000000)
#
# tessary runs Custom Compute (Pi, Chudnovsky, Ram Only, hexadecimal off) in a
# scratch folder; its "Total Computation Time" and "Memory Needed" are read
# from the console, the peak resident memory from /usr/bin/time -v. The peers
# (PEERS, default /tmp/peers/bin) print their own times; their wall time and
# peak memory come from /usr/bin/time -v as well. SKIP_MPFR=1 leaves out the
# slowest peer at large sizes.
set -euo pipefail
exe=$(readlink -f "$1"); shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1048576 10000000 25000000)
peers=${PEERS:-/tmp/peers/bin}
threads=$(nproc)
work=$(mktemp -d /tmp/pi_bench_XXXXXX)
trap 'rm -rf "$work"' EXIT

# k for the Threading Mode dialog: ceil(log2(threads)), at most 8.
k=0; while [ $((1 << k)) -lt "$threads" ] && [ $k -lt 8 ]; do k=$((k + 1)); done

measure() {  # label command...: wall seconds and peak RSS in MiB
    local label=$1; shift
    /usr/bin/time -v "$@" >"$work/out" 2>"$work/time" </dev/null || true
    local wall rss
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,t,":"); s=0; for(i=1;i<=n;i++) s=s*60+t[i]; print s}' "$work/time")
    rss=$(awk '/Maximum resident/ {printf "%.0f", $6/1024}' "$work/time")
    printf '  %-28s wall %8.2f s   peak %6s MiB\n' "$label" "$wall" "$rss"
}

for d in "${sizes[@]}"; do
    echo "Pi, $d digits"
    for kk in $k 0; do
        (cd "$work" && rm -f ./*.txt &&
         printf '3\n3\n%s\n4\n0\n5\n%s\n0\n' "$d" "$kk" >in &&
         /usr/bin/time -v "$exe" <in >out 2>time || true)
        comp=$(tr -s ' ' <"$work/out" | awk -F': ' '/^Total Computation Time/ {split($2,a," "); print a[1]}')
        est=$(tr -s ' ' <"$work/out" | awk '/Allocating and Reserving Memory/ {print $(NF-1), $NF}')
        rss=$(awk '/Maximum resident/ {printf "%.0f", $6/1024}' "$work/time")
        wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,t,":"); s=0; for(i=1;i<=n;i++) s=s*60+t[i]; print s}' "$work/time")
        printf '  %-28s wall %8.2f s   peak %6s MiB   computation %s s   estimate %s\n' \
            "tessary k=$kk" "$wall" "$rss" "$comp" "$est"
    done
    [ -x "$peers/pi_chud_gmp" ] && measure "GMP Chudnovsky (1 thread)" "$peers/pi_chud_gmp" "$d" "$work/gmp.txt"
    [ -x "$peers/pi_mpfr" ] && [ -z "${SKIP_MPFR:-}" ] && measure "MPFR (1 thread)" "$peers/pi_mpfr" "$d" "$work/mpfr.txt"
    [ -x "$peers/const_arb" ] && measure "Arb ($threads threads)" "$peers/const_arb" pi "$d" -t "$threads" -o "$work/arb.txt"
    [ -x "$peers/const_arb" ] && measure "Arb (1 thread)" "$peers/const_arb" pi "$d" -t 1 -o "$work/arb1.txt"
    # The tessary digits against a peer's (both truncated after the point).
    if [ -f "$work/gmp.txt" ]; then
        if cmp -s <(tail -c +3 "$work/Pi - Dec - Chudnovsky.txt") "$work/gmp.txt"; then
            echo "  digits: identical to GMP's"
        else
            echo "  digits: DIFFER from GMP's"
        fi
    fi
    rm -f "$work"/*.txt
done
