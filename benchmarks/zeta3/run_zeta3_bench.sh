#!/usr/bin/env bash
# Whole-program Zeta(3) timings of tessary against the peer programs
# (general-purpose libraries computing the same digits), all threads and one
# thread, alternating in one run.
#
#   run_zeta3_bench.sh TESSARY_EXE [DIGITS...]     (default 10000000 100000000)
#
# tessary runs Custom Compute (Zeta(3), FORMULA=1 for Formula 2 (default) or
# 2 for Formula 1, Ram Only, hexadecimal off) in a scratch folder; its "Total
# Computation Time" and "Memory Needed" are read from the console, wall time
# and peak resident memory from /usr/bin/time -v. The peers (PEERS, default
# /tmp/peers/bin: const_flint3, const_arb) print their own times; their wall
# time and peak memory come from /usr/bin/time -v as well. SKIP_ARB=1 leaves
# out the slower peer. Each tessary decimal file is compared with the first
# peer's digits.
set -euo pipefail
exe=$(readlink -f "$1"); shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000000 100000000)
peers=${PEERS:-/tmp/peers/bin}
formula=${FORMULA:-1}
threads=$(nproc)
work=$(mktemp -d /tmp/zeta3_bench_XXXXXX)
trap 'rm -rf "$work"' EXIT

# k for the Threading Mode dialog: ceil(log2(threads)), at most 8.
k=0; while [ $((1 << k)) -lt "$threads" ] && [ $k -lt 8 ]; do k=$((k + 1)); done

seconds() {  # the wall clock of a /usr/bin/time -v report, in seconds
    awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,t,":"); s=0; for(i=1;i<=n;i++) s=s*60+t[i]; print s}' "$1"
}
peak_mib() {
    awk '/Maximum resident/ {printf "%.0f", $6/1024}' "$1"
}

peer() {  # label program threads digits: runs a peer, keeps its digits in peer.txt
    local label=$1 prog=$2 t=$3 d=$4
    [ -x "$peers/$prog" ] || return 0
    /usr/bin/time -v "$peers/$prog" zeta3 "$d" -t "$t" -o "$work/$prog.txt" \
        >"$work/out" 2>"$work/time" </dev/null || true
    printf '  %-28s wall %8.2f s   peak %6s MiB\n' "$label" "$(seconds "$work/time")" \
        "$(peak_mib "$work/time")"
    [ -f "$work/peer.txt" ] || cp "$work/$prog.txt" "$work/peer.txt"
    rm -f "$work/$prog.txt"
}

tessary() {  # k digits
    local kk=$1 d=$2
    (cd "$work" && rm -f Zeta*.txt Validation*.txt &&
     printf '3\n1\n8\n2\n%s\n3\n%s\n4\n0\n5\n%s\n0\n' "$formula" "$d" "$kk" >in &&
     /usr/bin/time -v "$exe" <in >out 2>time || true)
    local comp est
    comp=$(tr -s ' ' <"$work/out" | awk -F': ' '/^Total Computation Time/ {split($2,a," "); print a[1]}')
    est=$(tr -s ' ' <"$work/out" | awk '/Allocating and Reserving Memory/ {print $(NF-1), $NF}')
    printf '  %-28s wall %8.2f s   peak %6s MiB   computation %s s   estimate %s\n' \
        "tessary k=$kk" "$(seconds "$work/time")" "$(peak_mib "$work/time")" "$comp" "$est"
    local f
    f=$(ls "$work"/Zeta*Dec*.txt)
    if [ -f "$work/peer.txt" ]; then
        if cmp -s <(tail -c +3 "$f") "$work/peer.txt"; then
            echo "  digits: identical to the peer's"
        else
            echo "  digits: DIFFER from the peer's"
        fi
    fi
}

for d in "${sizes[@]}"; do
    echo "Zeta(3), $d digits ($(uptime | sed 's/.*load/load/'))"
    rm -f "$work/peer.txt"
    peer "FLINT 3 ($threads threads)" const_flint3 "$threads" "$d"
    tessary "$k" "$d"
    if [ -z "${SKIP_ARB:-}" ]; then peer "Arb ($threads threads)" const_arb "$threads" "$d"; fi
    peer "FLINT 3 (1 thread)" const_flint3 1 "$d"
    tessary 0 "$d"
    if [ -z "${SKIP_ARB:-}" ]; then peer "Arb (1 thread)" const_arb 1 "$d"; fi
done
