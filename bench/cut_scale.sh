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
[ -x /usr/bin/time ] || { echo "needs GNU time in /usr/bin/time" >&2; exit 2; }

base=/tmp
[ -w /dev/shm ] && base=/dev/shm
work=$(mktemp -d "$base/cut-scale.XXXXXX")
trap 'rm -rf "$work"' EXIT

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

# one run: "wall cpu kilobytes", or "stopped". "LIMIT" stands for raising the limit
# on outputs, dropped for a kelmosa-cut that has none.
run_once() {
  local cutter=$1 folder=$2
  shift 2
  local words=()
  for word in "$@"; do
    if [ "$word" = LIMIT ]; then
      "$cutter" --help | grep -q -- --max-outputs && words+=(--max-outputs 1000000)
    else
      words+=("$word")
    fi
  done
  set -- "${words[@]}"
  local out
  if out=$(cd "$folder" && /usr/bin/time -f '%e %U %S %M' timeout 60 "$cutter" "$@" 2>&1 >/dev/null); then
    tail -n 1 <<<"$out" | awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }'
  else
    echo stopped
  fi
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

row() {
  local name=$1
  shift
  for cutter in "${cutters[@]}"; do
    local times=() cpus=() peak=0 stopped=0
    for ((k = 0; k < rounds; k++)); do
      local folder="$work/run"
      rm -rf "$folder"
      mkdir "$folder"
      cp "$work/dots.png" "$work/sheet.png" "$work/detect.txt" "$work/grid.txt" "$folder/"
      local result
      result=$(run_once "$cutter" "$folder" "$@")
      if [ "$result" = stopped ]; then stopped=1; break; fi
      local fields
      read -r -a fields <<<"$result"
      times+=("${fields[0]}")
      cpus+=("${fields[1]}")
      local kb=${fields[2]}
      (( kb > peak )) && peak=$kb
    done
    if (( stopped )); then
      printf '%-12s %-40s stopped after 60 s\n' "$name" "$cutter"
    else
      printf '%-12s %-40s %6.2f s wall %6.2f s cpu %6d MB\n' "$name" "$cutter" "$(printf '%s\n' "${times[@]}" | median)" \
        "$(printf '%s\n' "${cpus[@]}" | median)" $((peak / 1024))
    fi
  done
}

row detect-plan LIMIT run detect.txt --check
row detect LIMIT detect dots.png --merge 1 -o 'd/{i}.spr'
row grid-plan run grid.txt --check
row grid grid sheet.png --cell 16x16 -o 't/{i}.spr'
