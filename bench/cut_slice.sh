#!/usr/bin/env bash
# kelmosa-cut reading atlas data at the size of real work: a 4096x4096 sheet cut by
# grid into 65,536 frames of 16x16, trimmed, their TexturePacker hash (about 14 MB)
# then
#   check   run DATA --check: the file read strictly and every frame and output
#           planned and checked, nothing written
#   raw     slice --data into 65,536 .raw files, each whole sprite put back
#   png     the same as indexed PNGs
#   turned  pack's atlas of 2,048 of those sprites with turns, sliced back
# Each row runs ROUNDS times and prints the median wall time, the median processor
# time (user and system) and the largest peak resident memory.
#
# usage: bash bench/cut_slice.sh [ROUNDS] KELMOSA_CUT
set -euo pipefail

rounds=${1:?usage: cut_slice.sh ROUNDS KELMOSA_CUT}
cutter="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
# shellcheck source=timing.sh
. "$(cd "$(dirname "$0")" && pwd)/timing.sh"

# shellcheck source=work_folder.sh
. "$(cd "$(dirname "$0")" && pwd)/work_folder.sh"
work_folder cut-slice

# The sheet: in each 16x16 cell a box of its own size and colour on index 0, so
# every frame trims to something of its own.
python3 - "$work/sheet.png" <<'PY'
import struct, sys, zlib
w = h = 4096
rows = bytearray()
for y in range(h):
    rows.append(0)
    cy, j = divmod(y, 16)
    for x in range(w):
        cx, i = divmod(x, 16)
        side = 3 + (cx * 7 + cy * 3) % 13
        rows.append(1 + (cx + cy) % 255 if i < side and j < side else 0)
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
palette = bytes((i * k) & 0xFF for i in range(256) for k in (3, 5, 7))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 3, 0, 0, 0)) +
       chunk(b"PLTE", palette) + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))
open(sys.argv[1], "wb").write(png)
PY
limits=(--max-outputs 70000)
(cd "$work" && "$cutter" "${limits[@]}" grid sheet.png --cell 16x16 --trim --data sheet.json)
(cd "$work" && "$cutter" cut sheet.png --rect 512x1024+0+0 -o part.png &&
  "$cutter" grid part.png --cell 16x16 -o 'few/{i:04}.png' &&
  "$cutter" pack few/*.png --trim --allow-rotation -o turned.png --data turned.json)

empty_out() { rm -rf "$work/out"; }

# row NAME COMMAND...: the command run in $work, with out/ emptied, each round
row() {
  local name=$1
  shift
  time_rounds "$rounds" "$work" empty_out "$@" || { echo "$name failed: $timed_failure" >&2; exit 1; }
  printf '%-8s %6.2f s wall %6.2f s cpu %5d MB\n' "$name" "$timed_wall" "$timed_cpu" $((timed_peak_kb / 1024))
}

echo "sheet.json: $(stat -c %s "$work/sheet.json") bytes, $(grep -c '"frame"' "$work/sheet.json") frames"
row check "$cutter" "${limits[@]}" run sheet.json --check -o 'out/{name}.raw'
row raw "$cutter" "${limits[@]}" slice sheet.png --data sheet.json -o 'out/{name}.raw'
row png "$cutter" "${limits[@]}" slice sheet.png --data sheet.json -o 'out/{name}.png'
row turned "$cutter" slice turned.png --data turned.json -o 'out/{name}'
