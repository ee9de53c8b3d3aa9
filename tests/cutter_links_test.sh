#!/usr/bin/env bash
# tools/check-cutter-links.sh passes kelmosa-cut as built, and fails, naming
# machine symbols, on a binary that has the machine in it: kelmosa itself.
#   bash cutter_links_test.sh KELMOSA_BINARY   (kelmosa-cut is beside it)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$(dirname "${1:?the kelmosa binary}")" && pwd)
check="$top/tools/check-cutter-links.sh"
failures=0

out=$(bash "$check" "$build" 2>&1) || { echo "FAIL: kelmosa-cut links the machine: $out"; failures=1; }
if out=$(bash "$check" "$build" "$1" 2>&1); then
    echo "FAIL: kelmosa passed as free of the machine"
    failures=$((failures + 1))
elif ! grep -q 'links the machine .*tone_on' <<<"$out"; then
    echo "FAIL: kelmosa failed without naming tone_on: $out"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "cutter links test passed"
