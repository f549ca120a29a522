#!/usr/bin/env bash
# Compare Digits, the compressor and the decompressor on 10^8-digit files in
# the page cache, against cmp of the same files.
#
#   bash benchmarks/digits/run_digits_bench.sh build/tessary-sse41 [DIGITS]
#
# The text files are DIGITS random decimal digits after "3." (default 10^8),
# written in the layout of the program's own text files; the compressed series
# is made by the program's compressor. Everything lives in a temporary folder
# under /tmp that is removed at the end. Each figure is the best of 3 runs;
# uptime first, since a loaded machine stretches the wall times.
set -euo pipefail
bin=$(realpath "$1")
digits=${2:-100000000}
work=$(mktemp -d /tmp/tq_digits_bench_XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
uptime

python3 - "$digits" <<'PY'
import os, sys
n = int(sys.argv[1])
table = bytes(48 + b % 10 for b in range(256))
with open("a.txt", "wb") as f:
    f.write(b"3.")
    left = n
    while left:
        k = min(left, 1 << 24)
        f.write(os.urandom(k).translate(table))
        left -= k
PY
cp a.txt b.txt
# The compressor makes a.tqz (one file); the decompressor's output is c.txt.
printf '4\n%s/a.txt\n1\n%s\n0\nRandom\nrnd\n%s\na\n0\n' "$work" "$digits" "$work" |
    "$bin" >compress.out 2>&1 || { tail -5 compress.out; exit 1; }
cp a.tqz b.tqz
cat a.txt b.txt a.tqz b.tqz >/dev/null  # into the page cache

# Best of 3 runs of a command line: "wall cpu" in seconds (cpu = user + system,
# which a busy machine disturbs less than the wall time).
best() {
    local TIMEFORMAT='%R %U %S' w c bw="" bc=""
    for _ in 1 2 3; do
        read -r w c < <({ time eval "$1" >/dev/null 2>&1; } 2>&1 |
            awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }')
        if [ -z "$bw" ] || awk -v a="$w" -v b="$bw" 'BEGIN { exit !(a < b) }'; then bw=$w; fi
        if [ -z "$bc" ] || awk -v a="$c" -v b="$bc" 'BEGIN { exit !(a < b) }'; then bc=$c; fi
    done
    echo "$bw $bc"
}
run() { printf "$1" | "$bin"; }  # the script's \n are line ends

read -r cw cc < <(best "cmp a.txt b.txt")
printf '%-30s %8s %8s\n' "" "wall s" "cpu s"
printf '%-30s %8s %8s\n' "cmp a.txt b.txt" "$cw" "$cc"
report() {
    local w c
    read -r w c < <(best "$2")
    printf '%-30s %8s %8s   %5.2f x cmp wall  %5.2f x cmp cpu\n' "$1" "$w" "$c" \
        "$(awk -v t="$w" -v c="$cw" 'BEGIN { print t / c }')" \
        "$(awk -v t="$c" -v c="$cc" 'BEGIN { print t / c }')"
}
report "Compare Digits  txt - txt" "run '5\n$work/a.txt\n$work/b.txt\n'"
report "Compare Digits  txt - tqz" "run '5\n$work/a.txt\n$work/b.tqz\n'"
report "Compare Digits  tqz - tqz" "run '5\n$work/a.tqz\n$work/b.tqz\n'"
report "Compress        txt -> tqz" \
    "rm -f d.tqz; run '4\n$work/a.txt\n1\n$digits\n0\nRandom\nrnd\n$work\nd\n0\n'"
report "Decompress      tqz -> txt" "rm -f c.txt; run '4\n$work/a.tqz\n1\n1\n$digits\n$work/c\n'"
# The round trip gives back the very file.
cmp a.txt c.txt && echo "round trip: identical"
run "5\n$work/a.txt\n$work/b.tqz\n" | grep -a -o "All digits match." || { echo "compare failed"; exit 1; }
