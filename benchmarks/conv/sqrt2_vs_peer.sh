#!/bin/sh
# Sqrt(2) to N decimal digits through the real program (Custom Compute, Ram
# Only, hexadecimal output off, all threads), then the same digits by the
# Arb peer; prints both times and peak memories, checks the digits agree.
#
#   sqrt2_vs_peer.sh TESSARY_EXE N [PEER_EXE]
set -eu
exe=$1
n=$2
peer=${3:-/tmp/peers/bin/const_arb}
dir=$(mktemp -d)
cd "$dir"
printf '3\n1\n0\n2\n3\n%s\n4\n0\n0\n' "$n" > in.txt
/usr/bin/time -f 'tessary: wall %e s, peak %M KiB' "$exe" < in.txt > run.log
grep -a -E 'Memory Needed|Total Computation Time' run.log | tail -2
if [ -x "$peer" ]; then
  /usr/bin/time -f 'peer:    wall %e s, peak %M KiB' "$peer" sqrt2 "$n" -t "$(nproc)" -o peer.txt
  tail -c +3 'Sqrt(2) - Dec - Newton.txt' | cmp - peer.txt && echo 'digits agree'
fi
rm -rf "$dir"
