#!/usr/bin/env bash
# Atlases kelmosa-cut writes, drawn by Phaser and PixiJS in Debian's Chromium
# (engines_test.mjs): the sheet-referencing ones of grid in each data format, and
# packed ones with trimmed, shared and turned frames; where the data gives pivots,
# the engines place each sprite by its own.
# Arguments: kelmosa-cut, the folder of the samples (sheet.pcx), a work folder.
set -euo pipefail
cut="$(realpath "$1")"
samples="$(realpath "$2")"
work="$(realpath -m "$3")"
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -x /usr/bin/chromium ] || ! command -v node > /dev/null; then
  echo "no Chromium or Node.js (tools/install-deps.sh web installs them): skipped"
  exit 77
fi
if [ ! -d "$here/../node_modules/phaser" ] || [ ! -d "$here/../node_modules/pixi.js" ]; then
  (cd "$here/.." && npm ci --no-audit --no-fund --loglevel=error)
fi

rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$cut" convert "$samples/sheet.pcx" --transparent 0 -o sheet.png
# The cells of the sheet, whole: what every frame must show. Frames named after the
# sheet (sheet_N) show whole/sheet_N.png; frames named after a file show that file.
cells=(--cell 16x16 --offset 24,54 --skip-empty)
"$cut" grid sheet.png "${cells[@]}" --transparent 0 -o 'whole/{name}_{i}.png'
for format in texturepacker-hash texturepacker-array aseprite-hash aseprite-array; do
  "$cut" grid sheet.png "${cells[@]}" --trim --pivot 0.5,1 --tags top,middle,bottom:pingpong \
    --data "sheet-$format.json" --data-format "$format"
done
# Packed, trimmed, with space and extrusion around each sprite; then turned where
# that packs better, for PixiJS
"$cut" pack whole/*.png --trim --max-size 128x512 --padding 1 --extrude 1 --pivot 0,1 \
  -o packed-texturepacker-hash.png --data packed-texturepacker-hash.json
"$cut" pack whole/*.png --trim --dedupe --max-size 128x512 \
  -o packed-aseprite-array.png --data packed-aseprite-array.json --data-format aseprite-array
for format in texturepacker-hash aseprite-hash; do
  "$cut" pack whole/*.png --trim --allow-rotation --max-size 128x512 --padding 1 \
    -o "turned-$format.png" --data "turned-$format.json" --data-format "$format"
done
node "$here/engines_test.mjs" "$work"
