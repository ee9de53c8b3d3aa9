#!/usr/bin/env bash
# Builds KELMOSA and starts it in the build's run folder, beside its title art and
# sample pictures. Saves land there. Arguments go to kelmosa (try --help).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/tools/install-deps.sh" --run-only
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$top/build"
cd "$top/build/run"
exec ../kelmosa "$@"
