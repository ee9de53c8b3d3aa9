#!/usr/bin/env bash
# The page in Debian's Chromium, driven by playwright-core (page_test.mjs), checked
# against shots that the native build takes of the same files.
# Arguments: the native binary, its run folder, the web build's folder, a work folder.
set -euo pipefail
kelmosa="$(realpath "$1")"
run="$2"
web="$(realpath -m "$3")"
work="$(realpath -m "$4")"
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -f "$web/page/kelmosa.html" ]; then
  echo "no web build at $web (tools/web.sh --build-only makes it): skipped"
  exit 77
fi
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi

rm -rf "$work"
mkdir -p "$work/ref"
cp "$run"/* "$work/ref/"
# The title's first frame; the sheet in point mode, the cursor where it starts; and
# the sheet with the cursor in the top-left corner, out of the way of the picture.
cat > "$work/ref/shots.txt" <<'SCRIPT'
wait 300
shot title.png
tap Enter
wait 3500
down Esc
wait 2 frames
up Esc
wait 2 frames
tap L
wait 100
type sheet.pcx\n
wait 100
wait 5 frames
shot sheet.png
down Left
down Up
wait 40 frames
up Up
up Left
wait 2 frames
shot sheet-clear.png
down Alt
down X
wait 100
up X
up Alt
SCRIPT
(cd "$work/ref" && "$kelmosa" --headless --script shots.txt > /dev/null)
node "$here/page_test.mjs" "$web/page" "$work"
