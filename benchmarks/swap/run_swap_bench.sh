#!/usr/bin/env bash
# Pi through the real program in Basic Swap and Advanced Swap mode against
# Ram Only, and the disk's own sequential speed beside it.
#
#   run_swap_bench.sh TESSARY_EXE [DIGITS...]     (default 100000000)
#
# Each size runs ROUNDS times (default 1), the modes of MODES (default "1 2 3":
# Ram Only, Basic Swap, Advanced Swap; Advanced Swap from 100,000,000 digits)
# alternating, from Custom Compute with the constant chosen by the keys of
# CONSTANT_KEYS (default none: Pi, Chudnovsky; '1\n0\n2\n' for Sqrt(2)) and
# the Advanced Swap memory cap MEMORY_CAP (e.g. 2GB; default the program's),
# all threads, decimal and hexadecimal .txt files, the swap disk being the
# scratch folder (WORK, default a new folder under /tmp). Wall time and peak
# resident memory come from /usr/bin/time -v, "Memory Needed" and "Total
# Computation Time" from the console. The bytes the process read and wrote
# (rchar and wchar of /proc/PID/io, taken at the final key wait) less the
# digit files and the console text are its swap traffic. Every swap run's
# digit files must equal the Ram Only ones, and no swap file (tqx_*.sf) may be
# left behind. With REFERENCE (a file of decimal digits after the point, e.g.
# the shared reference digits of the constant) every decimal file's digits
# after the point are checked against as many of its digits as it holds. The
# disk's sequential speed is measured with dd and direct I/O (DD_MIB, default
# 2048 MiB). Examples: CONSTANT_KEYS='1\n2\n' for e (exp(1)),
# '1\n2\n2\n3\n' for e's compute and verify, '1\n8\n' for Zeta(3), '1\n9\n'
# for Catalan's constant (Lupas; '1\n9\n2\n2\n' for Ramanujan's formula),
# '1\n10\n' for the Euler-Mascheroni constant (with refinement).
set -euo pipefail
exe=$(readlink -f "$1"); shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000000)
rounds=${ROUNDS:-1}
modes=${MODES:-1 2 3}
constant=${CONSTANT_KEYS:-}
cap=${MEMORY_CAP:-}
reference=${REFERENCE:-}
work=${WORK:-$(mktemp -d /tmp/swap_bench_XXXXXX)}
mkdir -p "$work"
trap 'rm -rf "$work"/run_* "$work"/dd.bin' EXIT

wall_of() { awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,t,":"); s=0; for(i=1;i<=n;i++) s=s*60+t[i]; print s}' "$1"; }
rss_of() { awk '/Maximum resident/ {printf "%.0f", $6/1024}' "$1"; }
mode_name() { case $1 in 1) echo "Ram Only" ;; 2) echo "Basic Swap" ;; *) echo "Adv. Swap" ;; esac; }
cpu_of() { awk -F': ' '/User time|System time/ {s+=$2} END {printf "%.2f", s}' "$1"; }

run() {  # mode(1|2) digits -> one run in $work/run_<mode>
    local mode=$1 d=$2 dir="$work/run_$1"
    rm -rf "$dir" && mkdir -p "$dir"
    local input="3\n${constant}3\n$d\n"
    [ "$mode" != 1 ] && input+="8\n$mode\n"
    [ "$mode" = 3 ] && [ -n "$cap" ] && input+="12\n$cap\n"
    input+="0\n"
    (
        cd "$dir"
        mkfifo in.fifo
        exec 3<>in.fifo
        /usr/bin/time -v "$exe" <in.fifo >out 2>time &
        local tp=$!
        printf "$input" >&3
        until grep -q "Press any key" out 2>/dev/null; do
            kill -0 $tp 2>/dev/null || break
            sleep 0.5
        done
        local pid
        pid=$(pgrep -P $tp || true)
        [ -n "$pid" ] && cat /proc/"$pid"/io >io || : >io
        printf '\n' >&3
        wait $tp || true
    )
    local files comp est r w
    files=$(cat "$dir"/*\ -\ *.txt | wc -c)
    comp=$(tr '\r' '\n' <"$dir/out" | tr -s ' ' | awk -F': ' '/^Total Computation Time/ {split($2,a," "); print a[1]}')
    est=$(tr '\r' '\n' <"$dir/out" | awk '/Allocating and Reserving Memory/ && !n++ {print $(NF-1), $NF}')
    r=$(awk '/^rchar/ {print $2}' "$dir/io")
    w=$(awk '/^wchar/ {print $2}' "$dir/io")
    local out_bytes; out_bytes=$(wc -c <"$dir/out")
    printf '  %-10s wall %8.2f s  cpu %8s s  computation %8s s  peak %6s MiB  Memory Needed %s' \
        "$(mode_name "$mode")" "$(wall_of "$dir/time")" \
        "$(cpu_of "$dir/time")" "$comp" "$(rss_of "$dir/time")" "$est"
    if [ "$mode" != 1 ]; then
        awk -v r="$r" -v w="$w" -v f="$files" -v o="$out_bytes" -v t="$(wall_of "$dir/time")" 'BEGIN {
            sw = (w - f - o) / 1048576; sr = r / 1048576;
            printf "  swap written %.0f MiB  read %.0f MiB  (%.0f MiB/s over the wall time)", sw, sr, (sw + sr) / t }'
        local left; left=$(find "$dir" -name 'tqx_*.sf' | wc -l)
        printf '  swap files left %s' "$left"
    fi
    printf '\n'
}

echo "load: $(uptime)"
mib=${DD_MIB:-2048}
wr=$(dd if=/dev/zero of="$work/dd.bin" bs=1M count="$mib" oflag=direct 2>&1 | awk '/copied/ {print $(NF-1), $NF}')
rd=$(dd if="$work/dd.bin" of=/dev/null bs=1M iflag=direct 2>&1 | awk '/copied/ {print $(NF-1), $NF}')
rm -f "$work/dd.bin"
echo "disk ($work): sequential write $wr, read $rd (dd, 1 MiB blocks, direct I/O, $mib MiB)"
for d in "${sizes[@]}"; do
    echo "${constant:+constant keys $constant, }$d digits"
    for i in $(seq "$rounds"); do
        for m in $modes; do run "$m" "$d"; done
        for m in $modes; do
            [ "$m" = 1 ] && continue
            same=yes
            for f in "$work"/run_1/*\ -\ [DH]e[cx]\ -\ *.txt; do
                cmp -s "$f" "$work/run_$m/$(basename "$f")" || same=no
            done
            echo "  digits: $(mode_name "$m") equals Ram Only (decimal and hexadecimal): $same"
        done
        if [ -n "$reference" ]; then
            n=$(wc -c <"$reference")
            for m in $modes; do
                for f in "$work/run_$m"/*\ -\ Dec\ -\ *.txt; do
                    # The digits after the point: the text after the first '.'.
                    ok=no
                    cmp -s -n "$n" <(cut -d. -f2- "$f") "$reference" && ok=yes
                    echo "  digits: $(mode_name "$m") $(basename "$f") equals the first $n reference digits: $ok"
                done
            done
        fi
    done
done
