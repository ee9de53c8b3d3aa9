#!/usr/bin/env bash
# kelmosa-cut against the tools users script by hand, whole processes side by side in
# one run, on the file system the tests write to and again on a tmpfs:
#   tiles-260     a 320x200 sheet into its 260 16x16 PNG tiles (the last row cut by
#                 the edge, as ImageMagick's -crop keeps it)
#   tiles-65536   a 4096x4096 PNG into 65,536 16x16 tiles
#   tiles-4096    the same picture into 4,096 64x64 tiles
#   pcx-to-png    the 4096x4096 picture from PCX to PNG
#   png-to-pcx    and from PNG to PCX
#   detect        2,000 separate blobs on a 1200x960 picture, each cut to a PNG
#                 (Pillow with scipy's labelling)
#   list-320      a cut list of 1,000 16x16 cuts from the 320x200 sheet (ImageMagick
#                 in one process)
#   list-4096     a cut list of 1,000 16x16 cuts from the 4096x4096 PNG
# and the floor: a C program writing the same bytes to the same names with open,
# write and close alone (bench/write_floor.c). ImageMagick is left out where it takes
# minutes. Every tool writes into a fresh empty folder, and the tools take turns,
# round by round. Each row prints kelmosa-cut's median wall time and, for each other
# tool, its median and its time over kelmosa-cut's in the same round: the median
# ratio and its minimum and maximum over the rounds. Above 1.0 kelmosa-cut is faster;
# for the floor, kelmosa-cut's time over the floor's is shown instead.
# Aims: 10x ImageMagick and 5x Pillow on every row, within 2x of the floor on the
# tile rows. The inputs are made here, with fixed seeds.
#
# usage: bash bench/cut_batch.sh BUILD_DIR [ROUNDS] [ROWS...]
#   BUILD_DIR holds kelmosa-cut and bench/write_floor (the bench preset's build-bench).
#   Needs imagemagick, python3-pil, python3-numpy and python3-scipy.
set -euo pipefail

build=${1:?usage: cut_batch.sh BUILD_DIR [ROUNDS] [ROWS...]}
rounds=${2:-5}
shift $(( $# >= 2 ? 2 : 1 ))
wanted=("$@")
build=$(cd "$build" && pwd)
cutter="$build/kelmosa-cut"
floor="$build/bench/write_floor"
for program in "$cutter" "$floor"; do
  [ -x "$program" ] || { echo "no $program: build the bench preset" >&2; exit 2; }
done
# Debian's own ImageMagick first: a convert earlier on the PATH may be a script around it.
imagemagick=
for program in /usr/bin/magick /usr/bin/convert "$(command -v magick || true)" "$(command -v convert || true)"; do
  if [ -n "$program" ] && [ -x "$program" ]; then imagemagick=$program; break; fi
done
[ -n "$imagemagick" ] || { echo "no ImageMagick" >&2; exit 2; }
# Debian's python3 carries Pillow and scipy; another python3 first on the PATH may not.
python=python3
if ! "$python" -c 'import PIL, numpy, scipy.ndimage' 2>/dev/null; then python=/usr/bin/python3; fi
"$python" -c 'import PIL, numpy, scipy.ndimage' || { echo "needs python3-pil, python3-numpy, python3-scipy" >&2; exit 2; }

disk=$(mktemp -d)           # where the tests write: the temporary folder
tmpfs=$(mktemp -d -p /dev/shm)
trap 'rm -rf "$disk" "$tmpfs"' EXIT
[ "$(stat -f -c %T /dev/shm)" = tmpfs ] || echo "note: /dev/shm is not a tmpfs here" >&2

# ---- the inputs and the Pillow scripts ----
inputs=$(mktemp -d)
trap 'rm -rf "$disk" "$tmpfs" "$inputs"' EXIT
"$python" - "$inputs" <<'PY'
import sys
import numpy as np
from PIL import Image
out = sys.argv[1]
rng = np.random.default_rng(1)
palette = list(rng.integers(0, 256, 768, dtype=np.uint8))

def picture(a):
    im = Image.fromarray(a, "P")
    im.putpalette([int(v) for v in palette])
    return im

def blob(a, x, y, w, h, base):
    yy, xx = np.mgrid[0:h, 0:w]
    inside = ((xx + 0.5 - w / 2) / (w / 2)) ** 2 + ((yy + 0.5 - h / 2) / (h / 2)) ** 2 < 1
    shade = (base + xx * 3 // w + yy * 4 // h + rng.integers(0, 2, (h, w))).astype(np.uint8)
    region = a[y:y + h, x:x + w]
    region[inside] = shade[inside]

# a sprite sheet: shaded sprites of every size on a flat background
def sheet(width, height, count):
    a = np.zeros((height, width), np.uint8)
    for _ in range(count):
        w, h = (int(v) for v in rng.integers(6, 48, 2))
        x, y = int(rng.integers(0, width - w)), int(rng.integers(0, height - h))
        blob(a, x, y, w, h, int(rng.integers(1, 240)))
    return a

picture(sheet(320, 200, 60)).save(f"{out}/sheet.pcx")
big = picture(sheet(4096, 4096, 20000))
big.save(f"{out}/big.png")
big.save(f"{out}/big.pcx")
# 2,000 blobs, each alone in a 24x24 cell with a gap of 2 or more around it
a = np.zeros((40 * 24, 50 * 24), np.uint8)
for row in range(40):
    for col in range(50):
        w, h = (int(v) for v in rng.integers(6, 21, 2))
        blob(a, col * 24 + 2, row * 24 + 2, w, h, int(rng.integers(1, 240)))
picture(a).save(f"{out}/blobs.png")
PY

cat > "$inputs/pillow.py" <<'PY'
import sys
from PIL import Image

def tiles(picture, cell, out):
    im = Image.open(picture)
    w, h = im.size
    i = 0
    for y in range(0, h, cell):
        for x in range(0, w, cell):
            im.crop((x, y, min(x + cell, w), min(y + cell, h))).save(f"{out}/tile_{i:05d}.png")
            i += 1

def convert(source, target):
    Image.open(source).save(target)

def detect(picture, out):
    import numpy as np
    from scipy import ndimage
    im = Image.open(picture)
    labels, _ = ndimage.label(np.asarray(im) != 0, structure=np.ones((3, 3)))
    for i, box in enumerate(ndimage.find_objects(labels)):
        ys, xs = box
        im.crop((xs.start, ys.start, xs.stop, ys.stop)).save(f"{out}/blob_{i:04d}.png")

def cuts(picture, listing):
    im = Image.open(picture)
    im.load()
    for line in open(listing):
        x, y, name = line.split()
        im.crop((int(x), int(y), int(x) + 16, int(y) + 16)).save(name)

jobs = {"tiles": lambda a: tiles(a[0], int(a[1]), a[2]), "convert": lambda a: convert(*a),
        "detect": lambda a: detect(*a), "cuts": lambda a: cuts(*a)}
jobs[sys.argv[1]](sys.argv[2:])
PY

# The cut lists: the same 1,000 boxes for kelmosa-cut, Pillow and ImageMagick.
im_cuts=()
for i in $(seq 0 999); do
  x=$(( (i * 37) % 304 )); y=$(( (i * 53) % 184 ))
  printf 'cut sheet.pcx --rect 16x16+%d+%d -o out/cut_%04d.png\n' "$x" "$y" "$i" >> "$inputs/list-320.txt"
  printf '%d %d out/cut_%04d.png\n' "$x" "$y" "$i" >> "$inputs/boxes-320.txt"
  im_cuts+=("(" +clone -crop "16x16+$x+$y" +repage -write "$(printf 'out/cut_%04d.png' "$i")" +delete ")")
  x=$(( (i * 997) % 4080 )); y=$(( (i * 1499) % 4080 ))
  printf 'cut big.png --rect 16x16+%d+%d -o out/cut_%04d.png\n' "$x" "$y" "$i" >> "$inputs/list-4096.txt"
  printf '%d %d out/cut_%04d.png\n' "$x" "$y" "$i" >> "$inputs/boxes-4096.txt"
done

# ---- timing ----
# The wall time of a command in microseconds, in a fresh empty out/; bash's own
# clock, so that no process of the timing's own is counted.
time_us() {
  rm -rf out && mkdir out
  local start=${EPOCHREALTIME//[!0-9]/}
  "$@" >/dev/null 2>err.txt || { echo "failed: $*" >&2; cat err.txt >&2; exit 1; }
  local end=${EPOCHREALTIME//[!0-9]/}
  echo $(( end - start ))
}

# Packs what kelmosa-cut wrote into out/ for the floor to write again.
pack_outputs() {
  "$python" - "$1" <<'PY'
import os, struct, sys
with open(sys.argv[1], "wb") as pack:
    for name in sorted(os.listdir("out")):
        data = open(os.path.join("out", name), "rb").read()
        path = os.path.join("out", name).encode()
        pack.write(struct.pack("<I", len(path)) + path + struct.pack("<I", len(data)) + data)
PY
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
summary() {  # numbers on stdin: "median (min MIN, max MAX)"
  sort -g | awk '{ v[NR] = $1 } END { printf "%.2f (min %.2f, max %.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

# run_row NAME EXPECTED_FILES KELMOSA_COMMAND -- [LABEL COMMAND]... : each LABEL's
# command is a string for eval, run in the working folder.
run_row() {
  local name=$1 expected=$2 ours=$3
  shift 3
  local labels=() commands=()
  while [ $# -gt 0 ]; do labels+=("$1"); commands+=("$2"); shift 2; done
  # a warm-up of each, and a check that each wrote what kelmosa-cut wrote
  eval "time_us $ours" > /dev/null
  local count
  count=$(ls out | wc -l)
  [ "$count" = "$expected" ] || { echo "$name: kelmosa-cut wrote $count files, not $expected" >&2; exit 1; }
  pack_outputs floor.pack
  labels+=(floor)
  commands+=("$floor floor.pack")
  local k
  for k in "${!commands[@]}"; do
    eval "time_us ${commands[$k]}" > /dev/null
    count=$(ls out | wc -l)
    [ "$count" = "$expected" ] || { echo "$name: ${labels[$k]} wrote $count files, not $expected" >&2; exit 1; }
  done
  local ours_times=() round
  declare -A times=()
  for round in $(seq "$rounds"); do
    local t_ours
    t_ours=$(eval "time_us $ours")
    ours_times+=("$t_ours")
    for k in "${!commands[@]}"; do
      local t
      t=$(eval "time_us ${commands[$k]}")
      times[$k]+="$t:$t_ours "
    done
  done
  local line
  line=$(printf '%-12s kelmosa-cut %7.3f s' "$name" "$(printf '%s\n' "${ours_times[@]}" | median | awk '{ print $1 / 1000000 }')")
  for k in "${!commands[@]}"; do
    local pairs=${times[$k]} t_median ratios
    t_median=$(tr ' ' '\n' <<< "$pairs" | grep . | cut -d: -f1 | median | awk '{ print $1 / 1000000 }')
    if [ "${labels[$k]}" = floor ]; then
      ratios=$(tr ' ' '\n' <<< "$pairs" | grep . | awk -F: '{ print ($1 > 0 ? $2 / $1 : 0) }' | summary)
      line+=$(printf ' | floor %7.3f s, kelmosa-cut/floor %s' "$t_median" "$ratios")
    else
      ratios=$(tr ' ' '\n' <<< "$pairs" | grep . | awk -F: '{ print ($2 > 0 ? $1 / $2 : 0) }' | summary)
      line+=$(printf ' | %s %7.3f s, ratio %s' "${labels[$k]}" "$t_median" "$ratios")
    fi
  done
  echo "$line"
}

selected() {
  [ ${#wanted[@]} -eq 0 ] && return 0
  local w
  for w in "${wanted[@]}"; do [ "$w" = "$1" ] && return 0; done
  return 1
}

bench_on() {
  local where=$1
  cp "$inputs"/* "$where/"
  cd "$where"
  echo "== $(stat -f -c %T .) ($where), $rounds rounds, $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
  local cut="\"$cutter\"" py="\"$python\" pillow.py" im="\"$imagemagick\""
  selected tiles-260 && run_row tiles-260 260 \
    "$cut grid sheet.pcx --cell 16x16 --partial keep -o 'out/tile_{i:05}.png'" \
    ImageMagick "$im sheet.pcx -crop 16x16 +repage out/tile_%05d.png" \
    Pillow "$py tiles sheet.pcx 16 out"
  selected tiles-65536 && run_row tiles-65536 65536 \
    "$cut grid big.png --cell 16x16 -o 'out/tile_{i:05}.png'" \
    Pillow "$py tiles big.png 16 out"
  selected tiles-4096 && run_row tiles-4096 4096 \
    "$cut grid big.png --cell 64x64 -o 'out/tile_{i:05}.png'" \
    ImageMagick "$im big.png -crop 64x64 +repage out/tile_%05d.png" \
    Pillow "$py tiles big.png 64 out"
  selected pcx-to-png && run_row pcx-to-png 1 \
    "$cut convert big.pcx -o out/big.png" \
    ImageMagick "$im big.pcx out/big.png" \
    Pillow "$py convert big.pcx out/big.png"
  selected png-to-pcx && run_row png-to-pcx 1 \
    "$cut convert big.png -o out/big.pcx" \
    ImageMagick "$im big.png out/big.pcx" \
    Pillow "$py convert big.png out/big.pcx"
  selected detect && run_row detect 2000 \
    "$cut detect blobs.png --background 0 -o 'out/blob_{i:04}.png'" \
    "Pillow+scipy" "$py detect blobs.png out"
  selected list-320 && run_row list-320 1000 \
    "$cut run list-320.txt" \
    ImageMagick "$im sheet.pcx \"\${im_cuts[@]}\" null:" \
    Pillow "$py cuts sheet.pcx boxes-320.txt"
  selected list-4096 && run_row list-4096 1000 \
    "$cut run list-4096.txt" \
    Pillow "$py cuts big.png boxes-4096.txt"
  cd - > /dev/null
}

bench_on "$disk"
bench_on "$tmpfs"
