#!/usr/bin/env bash
# Builds KELMOSA and starts it in run/ at the top of the tree, a folder of the user's
# own beside the title art and the sample pictures. Saves land there and outlive the
# build. Arguments go to kelmosa (try --help).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/tools/install-deps.sh" run
cd "$top"
# The program and its art only: without the tests, nothing of the test tools is needed.
cmake --preset default -DBUILD_TESTING=OFF > /dev/null
cmake --build --preset default --target kelmosa kelmosa_title_art
# The art and samples go in once; a file already there, such as a cut-out saved
# under a title sprite's name, is the user's and stays.
mkdir -p "$top/run"
for file in "$top/build/run"/*; do
    [ -e "$top/run/${file##*/}" ] || cp "$file" "$top/run/"
done
cd "$top/run"
exec "$top/build/kelmosa" "$@"
