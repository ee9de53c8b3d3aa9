#!/usr/bin/env bash
# kelmosa-cut pack and tiles at the sizes of real work, time and atlas area:
#   pack      2,000 sprites of mixed sizes, 3 to 96 pixels a side, cut by detect
#             from a generated sheet into PNG files, packed into one atlas with no
#             trim, turn or sharing; and the same files packed by free-tex-packer-cli
#             (npm, pinned in bench/packer's lockfile) with its OptimalPacker, which
#             tries each of its methods and keeps the smallest, and with its default
#             MaxRectsBin
#   pack-rot  the same with turns allowed, against MaxRectsBin only: OptimalPacker
#             with turns took more than 5 minutes
#   tiles     a 4096x4096 picture of 16x16 cells, each one of 300 tiles as it is or
#             mirrored one of three ways, into its tile sheet and a .bin map with
#             --flips
# Each row runs ROUNDS times (OptimalPacker, which takes minutes, once) and prints the median wall time, the median processor
# time (user and system), the largest peak resident memory and the atlas's size.
# Aims: pack's atlas no larger than free-tex-packer's, in a tenth of its time;
# tiles under 1 s.
# Measured on 15 cores of an AMD EPYC under a load of 25 to 60 (other builds), 3
# rounds: pack 0.13 s wall, 1136x1138 (1,292,768 pixels); OptimalPacker 309 s,
# 1143x1145 (1,308,735); MaxRectsBin 2.28 s, 1434x1602 (2,297,268). pack-rot 0.20 s,
# 1136x1142; MaxRectsBin with turns 2.71 s, 2011x1186. tiles 0.18 s, 300 tiles.
#
# usage: bash bench/cut_pack.sh [ROUNDS] KELMOSA_CUT
set -euo pipefail

rounds=${1:?usage: cut_pack.sh ROUNDS KELMOSA_CUT}
cutter="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=timing.sh
. "$here/timing.sh"
if [ ! -x "$here/packer/node_modules/.bin/free-tex-packer-cli" ]; then
  echo "no free-tex-packer-cli in bench/packer: bash tools/install-deps.sh bench installs it" >&2
  exit 2
fi
packer="$here/packer/node_modules/.bin/free-tex-packer-cli"

# shellcheck source=work_folder.sh
. "$(cd "$(dirname "$0")" && pwd)/work_folder.sh"
work_folder cut-pack

# The inputs, made with the standard library alone: the sheet of sprites, each a
# box of its own colour with a notch in its corner (so trimming would not help),
# set on shelves two pixels apart; and the picture of tiles.
python3 - "$work" <<'PY'
import random, struct, sys, zlib
def png(path, w, h, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    z = zlib.compressobj(6)
    data = b"".join(z.compress(b"\0" + row) for row in rows) + z.flush()
    palette = bytes((i * 7 + c * 85) & 0xFF for i in range(256) for c in range(3))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 3, 0, 0, 0))
                + chunk(b"PLTE", palette) + chunk(b"IDAT", data) + chunk(b"IEND", b""))

folder = sys.argv[1]
rnd = random.Random(2027)
sizes = []
for k in range(2000):
    big = rnd.random() < 0.1
    sizes.append((rnd.randint(24, 96) if big else rnd.randint(3, 32), rnd.randint(24, 96) if big else rnd.randint(3, 32)))
width = 2048
rows_px, x, y, shelf = [], 2, 2, 0
placed = []
for (w, h) in sizes:
    if x + w + 2 > width:
        x, y, shelf = 2, y + shelf + 2, 0
    placed.append((x, y, w, h))
    x += w + 2
    shelf = max(shelf, h)
height = y + shelf + 2
sheet = [bytearray(width) for _ in range(height)]
for k, (x, y, w, h) in enumerate(placed):
    colour = 1 + k % 255
    for j in range(h):
        sheet[y + j][x:x + w] = bytes([colour]) * w
    if w > 2 and h > 2:
        sheet[y][x + w - 1] = 0  # a notch, so each sprite is its own box
png(folder + "/sheet.png", width, height, [bytes(r) for r in sheet])

tiles = []
for t in range(300):
    tile = [bytearray(1 + (t * 31 + x * 7 + y * y * 13 + x * y) % 250 for x in range(16)) for y in range(16)]
    tile[0][0], tile[0][1] = 1 + t % 250, 1 + t // 250  # no two alike
    tiles.append([bytes(row) for row in tile])
cells = [(rnd.randrange(300), rnd.randrange(4)) for _ in range(256 * 256)]
rows = []
for r in range(256):
    line = cells[r * 256:(r + 1) * 256]
    for y in range(16):
        parts = []
        for (t, flip) in line:
            row = tiles[t][15 - y if flip & 2 else y]
            parts.append(row[::-1] if flip & 1 else row)
        rows.append(b"".join(parts))
png(folder + "/map.png", 4096, 4096, rows)
PY
(cd "$work" && "$cutter" detect sheet.png --background 0 -o 'sprites/{i:04}.png')
mapfile -t sprites < <(cd "$work" && ls sprites/*.png)
count=${#sprites[@]}
echo "sprites: $count, cut by detect from a $(python3 -c "import struct;d=open('$work/sheet.png','rb').read(24);print('%dx%d' % struct.unpack('>II', d[16:24]))") sheet"

project() {  # a free-tex-packer project over the sprites' folder
  local packer_name=$1 rotation=$2
  cat <<JSON
{"folders": ["sprites"], "images": [], "packOptions": {"textureName": "ftp", "width": 4096, "height": 4096,
 "fixedSize": false, "powerOfTwo": false, "padding": 0, "extrude": 0, "allowRotation": $rotation,
 "detectIdentical": false, "allowTrim": false, "removeFileExtension": false, "prependFolderName": true,
 "textureFormat": "png", "scale": 1, "filter": "none", "exporter": "JsonHash",
 "packer": "$packer_name"}}
JSON
}
project OptimalPacker false > "$work/optimal.ftpp"
project MaxRectsBin false > "$work/maxrects.ftpp"
project MaxRectsBin true > "$work/maxrects-rot.ftpp"

size_of() {  # WxH of the PNG, and how many there are
  python3 - "$@" <<'PY'
import struct, sys
sizes = []
for p in sys.argv[1:]:
    d = open(p, "rb").read(24)
    sizes.append(struct.unpack(">II", d[16:24]))
print(" + ".join("%dx%d" % s for s in sizes), sum(w * h for w, h in sizes))
PY
}

fresh_out() {
  rm -rf "$work/out"
  mkdir "$work/out"
}

# row NAME OUTPUT_GLOB COMMAND...: the command run in $work, into a fresh out/, each round
row() {
  local name=$1 made=$2
  shift 2
  time_rounds "$rounds" "$work" fresh_out "$@" || { echo "$name failed: $timed_failure" >&2; exit 1; }
  local size
  # shellcheck disable=SC2086
  size=$(size_of $work/out/$made)
  printf '%-34s %6.2f s wall %6.2f s cpu %5d MB   %s\n' "$name" "$timed_wall" "$timed_cpu" $((timed_peak_kb / 1024)) \
    "${size% *} (${size##* } pixels)"
}

row "pack kelmosa-cut" 'atlas*.png' "$cutter" pack "${sprites[@]}" -o out/atlas.png --data out/atlas.json
rounds=1 row "pack free-tex-packer OptimalPacker" 'ftp*.png' "$packer" --project optimal.ftpp --output out
row "pack free-tex-packer MaxRectsBin" 'ftp*.png' "$packer" --project maxrects.ftpp --output out
row "pack-rot kelmosa-cut" 'atlas*.png' "$cutter" pack "${sprites[@]}" --allow-rotation -o out/atlas.png --data out/atlas.json
row "pack-rot free-tex-packer MaxRects" 'ftp*.png' "$packer" --project maxrects-rot.ftpp --output out
row "tiles kelmosa-cut --flips" 'tiles.png' "$cutter" tiles map.png --cell 16x16 --flips --columns 20 -o out/tiles.png --map out/map.bin
