#!/usr/bin/env bash
# kelmosa-cut at the scale of the largest real sheets, time and peak memory:
#   detect-plan   400,689 one-pixel dots (every 4th pixel of a 2532x2532 PNG), found
#                 and planned as sprites, then joined by --merge 1 (none are), under
#                 `run --check`: the labelling, the join and the plan, no writes
#   detect        the same, each dot written as a .spr
#   grid-plan     a 4096x4096 PNG into its 65,536 16x16 tiles under `run --check`
#   grid          the same tiles written as .spr files
# Each row runs every kelmosa-cut given, in turns, ROUNDS times, into a fresh folder
# on a tmpfs when there is one, and prints the median wall time, the median processor
# time (user and system) and the largest peak resident memory (GNU time's %e, %U + %S
# and %M). A run past 60 s is stopped and shown as such.
# Aims: each row under 2 s and 300 MB.
#
# usage: bash bench/cut_scale.sh [ROUNDS] KELMOSA_CUT...
set -euo pipefail

rounds=${1:?usage: cut_scale.sh ROUNDS KELMOSA_CUT...}
shift
[ $# -ge 1 ] || { echo "usage: cut_scale.sh ROUNDS KELMOSA_CUT..." >&2; exit 2; }
cutters=()
for c in "$@"; do cutters+=("$(cd "$(dirname "$c")" && pwd)/$(basename "$c")"); done
# shellcheck source=timing.sh
. "$(cd "$(dirname "$0")" && pwd)/timing.sh"

# shellcheck source=work_folder.sh
. "$(cd "$(dirname "$0")" && pwd)/work_folder.sh"
work_folder cut-scale

# The inputs: indexed 1-bit PNGs made with the standard library alone.
python3 - "$work" <<'PY'
import struct, sys, zlib
def png(path, w, h, row_of):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    z = zlib.compressobj(9)
    data = b"".join(z.compress(b"\0" + row_of(y)) for y in range(h)) + z.flush()
    palette = bytes([0, 0, 0, 255, 255, 255]) + bytes(3 * 254)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8 if w == 4096 else 1, 3, 0, 0, 0))
                + chunk(b"PLTE", palette) + chunk(b"IDAT", data) + chunk(b"IEND", b""))
folder = sys.argv[1]
dots = bytes([0x88]) * (2532 // 8) + bytes([0x80])  # 2532 = 316 bytes and 4 bits
png(folder + "/dots.png", 2532, 2532, lambda y: dots[:317] if y % 4 == 0 else bytes(317))
# tiles that differ, so that no two outputs are alike
png(folder + "/sheet.png", 4096, 4096, lambda y: bytes(((x * 7 + y * 13) >> 4) & 0xFF for x in range(4096)))
PY
printf 'detect dots.png --merge 1 -o d/{i}.spr\n' > "$work/detect.txt"
printf 'grid sheet.png --cell 16x16 -o t/{i}.spr\n' > "$work/grid.txt"

# each round in a fresh folder with the inputs
fresh_run() {
  rm -rf "$work/run"
  mkdir "$work/run"
  cp "$work/dots.png" "$work/sheet.png" "$work/detect.txt" "$work/grid.txt" "$work/run/"
}

# row NAME WORD...: kelmosa-cut given the words, each in turn. "LIMIT" stands for
# raising the limit on outputs, dropped for a kelmosa-cut that has none.
row() {
  local name=$1
  shift
  for cutter in "${cutters[@]}"; do
    local words=()
    for word in "$@"; do
      if [ "$word" = LIMIT ]; then
        "$cutter" --help | grep -q -- --max-outputs && words+=(--max-outputs 1000000)
      else
        words+=("$word")
      fi
    done
    if time_rounds "$rounds" "$work/run" fresh_run timeout 60 "$cutter" "${words[@]}"; then
      printf '%-12s %-40s %6.2f s wall %6.2f s cpu %6d MB\n' "$name" "$cutter" "$timed_wall" "$timed_cpu" \
        $((timed_peak_kb / 1024))
    else
      printf '%-12s %-40s stopped after 60 s\n' "$name" "$cutter"
    fi
  done
}

row detect-plan LIMIT run detect.txt --check
row detect LIMIT detect dots.png --merge 1 -o 'd/{i}.spr'
row grid-plan run grid.txt --check
row grid grid sheet.png --cell 16x16 -o 't/{i}.spr'
