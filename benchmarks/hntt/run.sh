#!/bin/sh
# Hybrid NTT products and squares against this build's own FFT (called
# directly, where its size table still reaches) and against GMP, one size at
# a time in the same run; the Hybrid NTT on one thread and on all logical
# processors.
#   sh benchmarks/hntt/run.sh BUILD_DIR [VARIANT] [SIZES...]
# VARIANT is sse41 (default) or sse3; the GMP timer is $MUL_GMP (default
# /tmp/peers/bin/mul_gmp). Figures are nanoseconds per operand word (wall,
# best of the repeats); the ratios are FFT / Hybrid NTT and GMP / Hybrid NTT
# on one thread, and one thread / all threads.
B=${1:-build}/bench
V=${2:-sse41}
shift 2 2>/dev/null || shift $#
SIZES=${*:-32769 100000 1000000 10000000 100000000}
GMP=${MUL_GMP:-/tmp/peers/bin/mul_gmp}
LEVELS=$(awk -v p="$(nproc)" 'BEGIN { l = 0; while (2 ^ l < p) l++; print l }')
FFT_MAX=75497472  # operand words of the FFT size table's last row
field() { sed -n "s|.*$1=\([0-9.]*\).*|\1|p" | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "-"; else printf "%.2f", a / b }'; }
printf '%-10s %-4s %10s %10s %10s %10s %8s %8s %8s\n' words op hntt_1t hntt_all fft_1t gmp fft/hntt gmp/hntt 1t/all
for W in $SIZES; do
    R=3
    [ "$W" -ge 10000000 ] && R=1
    g=$("$GMP" "$W" "$R" 2>/dev/null)
    f=""
    [ "$W" -le "$FFT_MAX" ] && f=$("$B/fft-$V" "$W" 2>/dev/null)
    for op in mul sqr; do
        h1=$("$B/bench_hntt-$V" "$W" 0 "$op" "$R" | field " ns/word")
        ha=$("$B/bench_hntt-$V" "$W" "$LEVELS" "$op" "$R" | field " ns/word")
        ff=$(echo "$f" | grep "op=$op" | field ns_per_word)
        gg=$(echo "$g" | grep "op=$op" | field ns_per_word)
        printf '%-10s %-4s %10s %10s %10s %10s %8s %8s %8s\n' "$W" "$op" "$h1" "$ha" "${ff:--}" "${gg:--}" \
            "$(ratio "$ff" "$h1")" "$(ratio "$gg" "$h1")" "$(ratio "$h1" "$ha")"
    done
done
