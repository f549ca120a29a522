#!/usr/bin/env bash
# Whole-program e timings of tessary against the peer programs (general-
# purpose libraries computing the same digits), all threads and one thread.
#
#   run_e_bench.sh TESSARY_EXE [DIGITS...]     (default 10000000 100000000)
#
# tessary runs Custom Compute (e, exp(1) or ALGORITHM=2 for exp(-1), 3 for
# compute and verify; Ram Only, hexadecimal off) in a scratch folder; its
# "Total Computation Time" and "Memory Needed" are read from the console,
# wall time and peak resident memory from /usr/bin/time -v, as for the peers
# (PEERS, default /tmp/peers/bin: const_flint3 and const_arb). Each size runs
# ROUNDS times (default 3), tessary and the peers alternating; the digits are
# compared with const_flint3's after the point.
set -euo pipefail
exe=$(readlink -f "$1"); shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000000 100000000)
peers=${PEERS:-/tmp/peers/bin}
rounds=${ROUNDS:-3}
algorithm=${ALGORITHM:-1}
threads=$(nproc)
work=$(mktemp -d /tmp/e_bench_XXXXXX)
trap 'rm -rf "$work"' EXIT

# k for the Threading Mode dialog: ceil(log2(threads)), at most 8.
k=0; while [ $((1 << k)) -lt "$threads" ] && [ $k -lt 8 ]; do k=$((k + 1)); done

wall_of() { awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,t,":"); s=0; for(i=1;i<=n;i++) s=s*60+t[i]; print s}' "$1"; }
rss_of() { awk '/Maximum resident/ {printf "%.0f", $6/1024}' "$1"; }
# User plus system seconds: on a shared machine the work done, where the wall
# time also holds the waits for a core.
cpu_of() { awk -F': ' '/User time|System time/ {s+=$2} END {printf "%.2f", s}' "$1"; }

peer() {  # label threads: one run of a peer
    local name=$1 t=$2 d=$3
    [ -x "$peers/$name" ] || return 0
    /usr/bin/time -v "$peers/$name" e "$d" -t "$t" -o "$work/$name.txt" >/dev/null 2>"$work/time" </dev/null || true
    printf '  %-24s wall %8.2f s   cpu %8s s   peak %6s MiB\n' "$name t=$t" "$(wall_of "$work/time")" \
        "$(cpu_of "$work/time")" "$(rss_of "$work/time")"
}

tessary() {  # kk d
    local kk=$1 d=$2
    (cd "$work" && rm -f ./e\ -\ *.txt ./Validation* &&
     printf '3\n1\n2\n2\n%s\n3\n%s\n4\n0\n5\n%s\n0\n' "$algorithm" "$d" "$kk" >in &&
     /usr/bin/time -v "$exe" <in >out 2>time || true)
    local comp est
    comp=$(tr '\r' '\n' <"$work/out" | tr -s ' ' | awk -F': ' '/^Total Computation Time/ {split($2,a," "); print a[1]}')
    est=$(tr '\r' '\n' <"$work/out" | awk '/Allocating and Reserving Memory/ {print $(NF-1), $NF; exit}')
    printf '  %-24s wall %8.2f s   cpu %8s s   peak %6s MiB   computation %s s   Memory Needed %s\n' \
        "tessary k=$kk" "$(wall_of "$work/time")" "$(cpu_of "$work/time")" "$(rss_of "$work/time")" \
        "$comp" "$est"
}

echo "load: $(uptime)"
for d in "${sizes[@]}"; do
    echo "e, $d digits, algorithm $algorithm"
    for r in $(seq "$rounds"); do
        for kk in $k 0; do
            t=$((1 << kk))
            tessary "$kk" "$d"
            peer const_flint3 "$t" "$d"
            [ -z "${SKIP_ARB:-}" ] && peer const_arb "$t" "$d"
        done
    done
    f=$(ls "$work"/e\ -\ Dec\ -\ *.txt 2>/dev/null | head -1)
    if [ -n "$f" ] && [ -f "$work/const_flint3.txt" ]; then
        if cmp -s <(tail -c +3 "$f") "$work/const_flint3.txt"; then
            echo "  digits: identical to const_flint3's"
        else
            echo "  digits: DIFFER from const_flint3's"
        fi
    fi
    rm -f "$work"/*.txt
done
echo "load: $(uptime)"
