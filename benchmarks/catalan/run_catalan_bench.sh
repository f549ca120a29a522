#!/usr/bin/env bash
# Whole-program timings of Catalan's constant against the peer programs
# (general-purpose libraries computing the same digits), all threads and one
# thread, alternating tessary and the peers in one run.
#
#   run_catalan_bench.sh TESSARY_EXE [DIGITS...]      (default 1000000 10000000)
#
# ALGORITHMS (default "1 2": 1 Lupas, 2 Ramanujan) picks the formulas. tessary
# runs Custom Compute (Catalan, Ram Only, hexadecimal off) in a scratch
# folder; "Total Computation Time" and "Memory Needed" come from its console,
# the wall time and peak resident memory from /usr/bin/time -v. The peers
# (PEERS, default /tmp/peers/bin) get the same treatment; the decimal digits
# of every run are compared with the first peer's.
set -euo pipefail
exe=$(readlink -f "$1"); shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000000 10000000)
peers=${PEERS:-/tmp/peers/bin}
algorithms=${ALGORITHMS:-"1 2"}
threads=$(nproc)
work=$(mktemp -d /tmp/catalan_bench_XXXXXX)
trap 'rm -rf "$work"' EXIT

# k for the Threading Mode dialog: ceil(log2(threads)), at most 8.
k=0; while [ $((1 << k)) -lt "$threads" ] && [ $k -lt 8 ]; do k=$((k + 1)); done

wall_of() { awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,t,":"); s=0; for(i=1;i<=n;i++) s=s*60+t[i]; print s}' "$1"; }
rss_of() { awk '/Maximum resident/ {printf "%.0f", $6/1024}' "$1"; }

peer() {  # threads digits: wall, peak, digits kept in $work/peer_T.txt
    local t=$1 d=$2
    [ -x "$peers/const_flint3" ] || return 0
    /usr/bin/time -v "$peers/const_flint3" catalan "$d" -t "$t" -o "$work/peer_$t.txt" \
        >/dev/null 2>"$work/time" </dev/null || true
    printf '  %-34s wall %8.2f s   peak %6s MiB\n' "const_flint3 ($t threads)" \
        "$(wall_of "$work/time")" "$(rss_of "$work/time")"
}

tessary() {  # algorithm kk digits
    local a=$1 kk=$2 d=$3 stem
    stem=$([ "$a" = 1 ] && echo Lupas || echo Ramanujan)
    (cd "$work" && rm -f Catalan*.txt &&
     printf '3\n1\n9\n2\n%s\n3\n%s\n4\n0\n5\n%s\n0\n' "$a" "$d" "$kk" >in &&
     /usr/bin/time -v "$exe" <in >out 2>time || true)
    local comp est same=""
    comp=$(tr -s ' ' <"$work/out" | awk -F': ' '/^Total Computation Time/ {split($2,a," "); print a[1]}')
    est=$(tr -s ' ' <"$work/out" | awk '/Allocating and Reserving Memory/ {print $(NF-1), $NF}')
    for f in "$work"/peer_*.txt; do
        [ -f "$f" ] || continue
        if cmp -s <(tail -c +3 "$work/Catalan - Dec - $stem.txt") "$f"; then same="digits = peer's"; else same="DIGITS DIFFER"; fi
        break
    done
    printf '  %-34s wall %8.2f s   peak %6s MiB   computation %s s   Memory Needed %s   %s\n' \
        "tessary $stem k=$kk" "$(wall_of "$work/time")" "$(rss_of "$work/time")" "$comp" "$est" "$same"
}

uptime
for d in "${sizes[@]}"; do
    echo "Catalan, $d digits"
    for t in "$threads" 1; do
        kk=$([ "$t" = 1 ] && echo 0 || echo "$k")
        peer "$t" "$d"
        for a in $algorithms; do tessary "$a" "$kk" "$d"; done
    done
    rm -f "$work"/*.txt
done
uptime
