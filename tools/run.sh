#!/usr/bin/env bash
# Builds KELMOSA and starts it in the build's run folder, beside its title art and
# sample pictures. Saves land there. Arguments go to kelmosa (try --help).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/tools/install-deps.sh" run
cd "$top"
# The program and its art only: without the tests, nothing of the test tools is needed.
cmake --preset default -DBUILD_TESTING=OFF > /dev/null
cmake --build --preset default --target kelmosa kelmosa_title_art
cd "$top/build/run"
exec ../kelmosa "$@"
