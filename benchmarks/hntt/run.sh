#!/bin/sh
# Hybrid NTT products and squares against GMP at the same sizes, one size at
# a time, 1 thread and all logical processors.
#   sh benchmarks/hntt/run.sh BUILD_DIR [SIZES...]   (GMP program: $MUL_GMP)
B=${1:-build}/bench/bench_hntt-sse41
shift
SIZES=${*:-100000 1000000 10000000 100000000}
GMP=${MUL_GMP:-/tmp/peers/bin/mul_gmp}
LEVELS=$(awk -v p="$(nproc)" 'BEGIN { l = 0; while (2 ^ l < p) l++; print l }')
for W in $SIZES; do
    R=3
    [ "$W" -ge 10000000 ] && R=1
    g=$("$GMP" "$W" "$R" 2>/dev/null)
    gm=$(echo "$g" | awk '/op=mul/ { for (i = 1; i <= NF; i++) if ($i ~ /^ns_per_word=/) { sub("ns_per_word=", "", $i); print $i } }')
    gs=$(echo "$g" | awk '/op=sqr/ { for (i = 1; i <= NF; i++) if ($i ~ /^ns_per_word=/) { sub("ns_per_word=", "", $i); print $i } }')
    for op in mul sqr; do
        for t in 0 "$LEVELS"; do
            line=$("$B" "$W" "$t" "$op" "$R")
            ns=$(echo "$line" | sed 's/.*ns\/word=\([0-9.]*\).*/\1/')
            peer=$gm
            [ "$op" = sqr ] && peer=$gs
            echo "$line gmp_ns/word=$peer ratio_gmp/hntt=$(awk -v a="$peer" -v b="$ns" 'BEGIN { printf "%.2f", a / b }')"
        done
    done
done
