#!/usr/bin/env bash
# Builds KELMOSA and kelmosa-cut with the release preset (in build-release/) and
# starts KELMOSA in run/ at the top of the tree, a folder of the user's own beside
# the title art and the sample pictures. Saves land there and outlive the build.
# Arguments go to kelmosa (try --help).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/tools/install-deps.sh" run
cd "$top"
# The programs and the art only: no tests, so nothing of the test tools is needed.
cmake --preset release > /dev/null
cmake --build --preset release --target kelmosa kelmosa-cut kelmosa_title_art
# The art and samples go in once; a file already there, such as a cut-out saved
# under a title sprite's name, is the user's and stays.
mkdir -p "$top/run"
for file in "$top/build-release/run"/*; do
    [ -e "$top/run/${file##*/}" ] || cp "$file" "$top/run/"
done
cd "$top/run"
exec "$top/build-release/kelmosa" "$@"
