#!/usr/bin/env bash
# Builds KELMOSA and runs every test: unit, end-to-end through the headless host,
# and the window host under Xvfb.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${KELMOSA_BUILD_DIR:-$top/build}"
bash "$top/tools/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > /dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j2
