#!/usr/bin/env bash
# Builds KELMOSA and runs every test: unit, end-to-end through the headless host,
# and the window host under Xvfb.
#   tools/test.sh [PRESET] [cmake options...]
# PRESET is one of CMakePresets.json's: default (in build/) or sanitize.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
preset=default
case "${1:-}" in "" | -*) ;; *) preset=$1; shift ;; esac
bash "$top/tools/install-deps.sh" test
cd "$top"
cmake --preset "$preset" "$@" > /dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
