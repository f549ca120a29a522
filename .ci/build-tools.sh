#!/usr/bin/env bash
# The build tools that `make run`, `make test` and .ci/run need on Debian:
# cmake, g++ and make, GoogleTest, the 32-bit toolchain for tessary-ia32 and,
# on a kernel that cannot run 32-bit programs, qemu-i386 to run its tests.
# As root the missing ones are installed; otherwise the script stops with the
# one apt-get line to run.
set -euo pipefail

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
[ -d /usr/src/googletest ] || need+=(libgtest-dev)
probe=$(mktemp)
if command -v g++ >/dev/null && printf 'int main(){}' | g++ -m32 -x c++ - -o "$probe" 2>/dev/null; then
  # A kernel without 32-bit support runs the ia32 tests under qemu-i386.
  "$probe" 2>/dev/null || command -v qemu-i386 >/dev/null || need+=(qemu-user)
else
  need+=(g++-multilib)
  command -v qemu-i386 >/dev/null || need+=(qemu-user)
fi
rm -f "$probe"
[ ${#need[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing build tools: ${need[*]}. Install them with:" >&2
  echo "  sudo apt-get install -y ${need[*]}" >&2
  exit 1
fi
# A fresh machine's own updater often holds the package manager's locks in
# its first minutes: an apt-get that fails on a lock is tried again every ten
# seconds, for five minutes at most, before the failure stands.
apt_get() {
  local err status waited=0
  err=$(mktemp)
  while :; do
    status=0
    apt-get -o DPkg::Lock::Timeout=60 "$@" 2>"$err" || status=$?
    cat "$err" >&2
    if [ "$status" -ne 0 ] && [ "$waited" -lt 300 ] &&
       grep -qE 'Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock' "$err"; then
      echo "apt-get: waiting for the package manager's lock (${waited} s so far)" >&2
      sleep 10
      waited=$((waited + 10))
      continue
    fi
    rm -f "$err"
    return "$status"
  done
}

echo "installing: ${need[*]}"
export DEBIAN_FRONTEND=noninteractive
apt_get update -qq
apt_get install -y -qq "${need[@]}"
