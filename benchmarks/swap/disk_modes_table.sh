#!/usr/bin/env bash
# Every constant, algorithm and disk mode through the real program at the
# mode's smallest size (Basic Swap 50,000,000 digits, Advanced Swap
# 100,000,000), one table row per run:
#
#   disk_modes_table.sh TESSARY_EXE THREADS [ROW...]
#
# TESSARY_EXE is the tests' build of the program (build/tests/tessary-hooks-
# sse41), which prints the most swap-file bytes held at once at the end of a
# run (TESSARY_TEST_SWAP_PEAK). THREADS is the threading mode's k (1: 2
# threads, 3: 8 threads); with PIN=F, the run is held to that many logical
# processors from F on (taskset), as the program's own threading screen
# advises, so runs on 2 threads can go side by side on separate processors. ROWs are
# names from the table below (default all), e.g. euler-2-basic.
#
# Columns: the row; wall time; peak resident memory against "Memory Needed";
# the peak swap bytes held against "Disk Needed"; the decimal digits against
# the reference digits (REFERENCE_DIR, default ../shared/testdata: their
# first 1,000,000) and the SHA-256 of the whole decimal file, so rows of one
# constant and size can be held against each other; swap files left behind.
# Sizes are MiB, which the program prints as MB.
set -euo pipefail
exe=$(readlink -f "$1")
k=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
refdir=${REFERENCE_DIR:-$here/../../../shared/testdata}
work=${WORK:-$(mktemp -d /tmp/disk_modes_XXXXXX)}
mkdir -p "$work"

# name | constant keys (constant, then algorithm choice) | mode | digits | reference
rows() {
    cat <<'EOF'
sqrt2-basic|1\n0\n2\n|2|50000000|sqrt2
golden-basic|1\n1\n|2|50000000|phi
e-1-basic|1\n2\n2\n1\n|2|50000000|e
e-2-basic|1\n2\n2\n2\n|2|50000000|e
e-3-basic|1\n2\n2\n3\n|2|50000000|e
pi-1-basic|1\n3\n2\n1\n|2|50000000|pi
pi-2-basic|1\n3\n2\n2\n|2|50000000|pi
log2-1-basic|1\n4\n2\n1\n|2|50000000|log2
log2-2-basic|1\n4\n2\n2\n|2|50000000|log2
log2-3-basic|1\n4\n2\n3\n|2|50000000|log2
log10-1-basic|1\n5\n2\n1\n|2|50000000|log10
log10-2-basic|1\n5\n2\n2\n|2|50000000|log10
log10-3-basic|1\n5\n2\n3\n|2|50000000|log10
zeta3-1-basic|1\n8\n2\n1\n|2|50000000|zeta3
zeta3-2-basic|1\n8\n2\n2\n|2|50000000|zeta3
catalan-1-basic|1\n9\n2\n1\n|2|50000000|catalan
catalan-2-basic|1\n9\n2\n2\n|2|50000000|catalan
euler-1-basic|1\n10\n2\n1\n|2|50000000|euler
euler-2-basic|1\n10\n2\n2\n|2|50000000|euler
euler-3-basic|1\n10\n2\n3\n|2|50000000|euler
sqrt2-advanced|1\n0\n2\n|3|100000000|sqrt2
golden-advanced|1\n1\n|3|100000000|phi
e-1-advanced|1\n2\n2\n1\n|3|100000000|e
e-2-advanced|1\n2\n2\n2\n|3|100000000|e
e-3-advanced|1\n2\n2\n3\n|3|100000000|e
pi-1-advanced|1\n3\n2\n1\n|3|100000000|pi
pi-2-advanced|1\n3\n2\n2\n|3|100000000|pi
log2-1-advanced|1\n4\n2\n1\n|3|100000000|log2
log2-2-advanced|1\n4\n2\n2\n|3|100000000|log2
log2-3-advanced|1\n4\n2\n3\n|3|100000000|log2
log10-1-advanced|1\n5\n2\n1\n|3|100000000|log10
log10-2-advanced|1\n5\n2\n2\n|3|100000000|log10
log10-3-advanced|1\n5\n2\n3\n|3|100000000|log10
zeta3-1-advanced|1\n8\n2\n1\n|3|100000000|zeta3
zeta3-2-advanced|1\n8\n2\n2\n|3|100000000|zeta3
catalan-1-advanced|1\n9\n2\n1\n|3|100000000|catalan
EOF
}

screen_figure() { # label file -> the figure after the label on the last settings screen
    tr '\r' '\n' <"$2" | awk -v l="$1" 'index($0, l ":") {sub(".*" l ": *", ""); v = $1 " " $2} END {print v}'
}
mb_of() { # "338 MB" / "1.2 GB" / "0 bytes" -> MiB
    awk -v v="$1" 'BEGIN {split(v, a, " "); m = 1 / 1048576;
        if (a[2] == "KB") m = 1 / 1024; else if (a[2] == "MB") m = 1;
        else if (a[2] == "GB") m = 1024; else if (a[2] == "TB") m = 1048576;
        printf "%.1f", a[1] * m}'
}

run_row() { # name keys mode digits reference
    local name=$1 keys=$2 mode=$3 digits=$4 ref=$5
    local dir="$work/$name-k$k"
    rm -rf "$dir" && mkdir -p "$dir/swap"
    local input="3\n${keys}3\n$digits\n5\n$k\n8\n$mode\n9\n1\n$dir/swap\n6\n$dir\n0\n"
    local pin=()
    [ -n "${PIN:-}" ] && pin=(taskset -c "$PIN-$((PIN + (1 << k) - 1))")
    (
        cd "$dir"
        mkfifo in.fifo
        exec 3<>in.fifo
        TESSARY_TEST_SWAP_PEAK=1 /usr/bin/time -v "${pin[@]}" "$exe" <in.fifo >out 2>time &
        local tp=$!
        printf "$input" >&3
        until grep -q "Press any key" out 2>/dev/null; do
            kill -0 $tp 2>/dev/null || break
            sleep 1
        done
        printf '\n' >&3
        wait $tp || true
    )
    local wall rss need disk peak digits_ok sha left dec
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,t,":"); s=0; for(i=1;i<=n;i++) s=s*60+t[i]; printf "%.0f", s}' "$dir/time")
    rss=$(awk '/Maximum resident/ {printf "%.1f", $6 / 1024}' "$dir/time")
    need=$(mb_of "$(screen_figure "Memory Needed" "$dir/out")")
    disk=$(mb_of "$(screen_figure "Disk Needed" "$dir/out")")
    peak=$(awk '/^Peak swap bytes:/ {printf "%.1f", $4 / 1048576}' "$dir/time")
    left=$(find "$dir/swap" -type f | wc -l)
    digits_ok=missing sha=-
    for dec in "$dir"/*\ -\ Dec\ -\ *.txt; do
        [ -f "$dec" ] || continue
        local n; n=$(wc -c <"$refdir/$ref.dec.txt")
        if cmp -s -n "$n" <(cut -d. -f2- "$dec") "$refdir/$ref.dec.txt"; then digits_ok=equal; else digits_ok=DIFFER; fi
        [ "$(cut -d. -f2- "$dec" | tr -d '\n' | wc -c)" = "$digits" ] || digits_ok="$digits_ok,SHORT"
        sha=$(cut -d. -f2- "$dec" | tr -d '\n' | sha256sum | cut -c1-16)
        [ "$digits_ok" = equal ] || break
    done
    printf '| %s | %s | %s s | %s / %s | %s / %s | %s | %s | %s |\n' "$name" "$((1 << k))" "$wall" \
        "$rss" "$need" "${peak:-?}" "$disk" "$digits_ok" "$sha" "$left"
    [ -n "${KEEP:-}" ] || rm -rf "$dir"
}

echo "| run | threads | wall | peak memory / Memory Needed (MiB) | peak swap / Disk Needed (MiB) | first 1,000,000 digits | SHA-256 of the digits | swap files left |"
echo "|---|---|---|---|---|---|---|---|"
wanted=("$@")
while IFS='|' read -r name keys mode digits ref; do
    if [ ${#wanted[@]} -gt 0 ]; then
        hit=no
        for w in "${wanted[@]}"; do [ "$w" = "$name" ] && hit=yes; done
        [ $hit = yes ] || continue
    fi
    run_row "$name" "$keys" "$mode" "$digits" "$ref"
done < <(rows)
