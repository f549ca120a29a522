#!/usr/bin/env bash
# The Stress Test for a bounded time: what each tester computed (the sizes the
# sizing chose for the memory limit) and how long each compared pair took.
#
#   bash benchmarks/stress/run_stress_bench.sh build/tests/tessary-hooks-sse41 [SECONDS] [OPTION]
#
# OPTION is the memory-limit menu's option (1 = 512 MiB; default 1). The
# testers stop after their first comparison past SECONDS (default 60), through
# the test switch that only the tests' build of the program reads (a shipped
# executable would run on forever).
set -euo pipefail
bin=$(realpath "$1")
seconds=${2:-60}
option=${3:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
uptime
start=$(date +%s.%N)
printf '2\n%s\n' "$option" | TESSARY_TEST_STRESS_SECONDS="$seconds" "$bin" >out.txt 2>&1 || {
    echo "the Stress Test failed:"
    tail -20 out.txt
    exit 1
}
end=$(date +%s.%N)
grep -E '^Memory Limit:' out.txt
# Per tester: each pair's constant, digits and seconds since the previous verdict.
awk '
/^Thread [01]: Computing / {
    t = $2; sub(":", "", t)
    if (!(t in what)) { what[t] = $4 " digits of " $7 }
    next_what[t] = $4 " digits of " $7
}
/^Thread [01]: Test [0-9,]+ passed\./ {
    t = $2; sub(":", "", t)
    for (i = 1; i <= NF; i++) if ($i == "Time:") e = $(i + 1)
    printf "Thread %s  test %-4s %-40s %8.3f s\n", t, $4, next_what[t], e - last[t]
    last[t] = e
    passed[t]++
}
END { for (t in passed) printf "Thread %s: %d tests passed\n", t, passed[t] }
' out.txt
awk -v a="$start" -v b="$end" 'BEGIN { printf "whole run: %.1f s\n", b - a }'
