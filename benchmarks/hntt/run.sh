#!/bin/sh
# Hybrid NTT products and squares against this build's own FFT (called
# directly, where its size table still reaches) and against GMP, one size at
# a time in the same run; the Hybrid NTT on one thread and on all logical
# processors.
#   [BEFORE=OTHER_BUILD_DIR] sh benchmarks/hntt/run.sh BUILD_DIR [VARIANT] [SIZES...]
# VARIANT is sse41 (default) or sse3; the GMP timer is $MUL_GMP (default
# /tmp/peers/bin/mul_gmp). Figures are nanoseconds per operand word, the
# least of the repeats: CPU time on one thread (it stands for the wall time
# on a shared, loaded machine), wall time on all threads. GMP's timer prints
# wall times only: its CPU time per product is the process's CPU time over
# the repeats, shared between product and square as their wall times. The
# ratios are FFT / Hybrid NTT and GMP / Hybrid NTT on one thread, and one
# thread / all threads. With BEFORE set, the Hybrid
# NTT of that other build (an earlier commit) is timed alternately with this
# one and its columns (b_...) follow.
B=${1:-build}/bench
V=${2:-sse41}
shift 2 2>/dev/null || shift $#
SIZES=${*:-32769 100000 1000000 10000000 100000000}
GMP=${MUL_GMP:-/tmp/peers/bin/mul_gmp}
LEVELS=$(awk -v p="$(nproc)" 'BEGIN { l = 0; while (2 ^ l < p) l++; print l }')
FFT_MAX=75497472  # operand words of the FFT size table's last row
field() { sed -n "s|.*$1=\([0-9.]*\).*|\1|p" | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "-"; else printf "%.2f", a / b }'; }
# build size levels op repeats: CPU time on one thread, wall time on more.
hntt() {
    if [ "$3" = 0 ]; then
        "$1/bench_hntt-$V" "$2" "$3" "$4" "$5" | field "cpu_ns/word"
    else
        "$1/bench_hntt-$V" "$2" "$3" "$4" "$5" | field " ns/word"
    fi
}
if [ -n "$BEFORE" ]; then
    printf '%-10s %-4s %9s %9s %9s %9s %9s %9s %8s %8s %8s %8s %8s %8s\n' words op hntt_1t hntt_all \
        b_1t b_all fft_1t gmp fft/hntt gmp/hntt 1t/all b_fft/h b_gmp/h b_1t/all
else
    printf '%-10s %-4s %10s %10s %10s %10s %8s %8s %8s\n' words op hntt_1t hntt_all fft_1t gmp \
        fft/hntt gmp/hntt 1t/all
fi
for W in $SIZES; do
    R=5
    [ "$W" -ge 10000000 ] && R=1
    g=$(/usr/bin/time -f "cpu=%U %S" "$GMP" "$W" "$R" 2>&1)
    gcpu=$(echo "$g" | sed -n 's/^cpu=//p' | awk '{ print $1 + $2 }')
    gm=$(echo "$g" | grep "op=mul" | field ns_per_product)
    gs=$(echo "$g" | grep "op=sqr" | field ns_per_product)
    f=""
    [ "$W" -le "$FFT_MAX" ] && f=$("$B/fft-$V" "$W" 2>/dev/null)
    for op in mul sqr; do
        h1=$(hntt "$B" "$W" 0 "$op" "$R")
        ha=$(hntt "$B" "$W" "$LEVELS" "$op" "$R")
        ff=$(echo "$f" | grep "op=$op" | field cpu_ns_per_word)
        gw=$gm
        [ "$op" = sqr ] && gw=$gs
        gg=$(awk -v c="$gcpu" -v r="$R" -v w="$gw" -v m="$gm" -v s="$gs" -v n="$W" \
            'BEGIN { if (c == "" || m + s == 0) print ""; else printf "%.3f", c * 1e9 / r * w / (m + s) / n }')
        if [ -n "$BEFORE" ]; then
            b1=$(hntt "$BEFORE/bench" "$W" 0 "$op" "$R")
            ba=$(hntt "$BEFORE/bench" "$W" "$LEVELS" "$op" "$R")
            printf '%-10s %-4s %9s %9s %9s %9s %9s %9s %8s %8s %8s %8s %8s %8s\n' "$W" "$op" "$h1" \
                "$ha" "$b1" "$ba" "${ff:--}" "${gg:--}" "$(ratio "$ff" "$h1")" \
                "$(ratio "$gg" "$h1")" "$(ratio "$h1" "$ha")" "$(ratio "$ff" "$b1")" \
                "$(ratio "$gg" "$b1")" "$(ratio "$b1" "$ba")"
        else
            printf '%-10s %-4s %10s %10s %10s %10s %8s %8s %8s\n' "$W" "$op" "$h1" "$ha" "${ff:--}" \
                "${gg:--}" "$(ratio "$ff" "$h1")" "$(ratio "$gg" "$h1")" "$(ratio "$h1" "$ha")"
        fi
    done
done
