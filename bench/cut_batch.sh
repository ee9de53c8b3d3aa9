#!/usr/bin/env bash
# kelmosa-cut against the tools users script by hand, whole processes side by side in
# one run, each the median of RUNS runs of wall time:
#   tiles: a 320x200 sheet into its 260 16x16 PNG tiles (the last row cut by the
#          edge, as ImageMagick's -crop keeps it), by kelmosa-cut grid, ImageMagick's
#          convert -crop 16x16 +repage, and a Pillow script doing the same;
#   cuts:  1000 16x16 cuts as one cut list, against 1000 ImageMagick invocations.
# Aims: tiles 10x faster than ImageMagick and 5x faster than Pillow. kelmosa-cut
# brings its files to the disk before they take their names (one sync for the batch,
# then each file's own), and the others do not: on a busy disk that is most of its time.
#
# usage: bash bench/cut_batch.sh BUILD_DIR [RUNS]
set -euo pipefail

build=${1:?usage: cut_batch.sh BUILD_DIR [RUNS]}
runs=${2:-5}
cutter="$(cd "$build" && pwd)/kelmosa-cut"
[ -x "$cutter" ] || { echo "no $cutter: build the kelmosa-cut target" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
imagemagick=$(command -v magick || command -v convert)
python=python3
if ! "$python" -c 'import PIL' 2>/dev/null; then python=/usr/bin/python3; fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$here/data/plasma.pcx" "$scratch/sheet.pcx"
cd "$scratch"

cat > tiles.py <<'PY'
import sys
from PIL import Image
sheet = Image.open(sys.argv[1])
w, h = sheet.size
i = 0
for y in range(0, h, 16):
    for x in range(0, w, 16):
        sheet.crop((x, y, min(x + 16, w), min(y + 16, h))).save(f"{sys.argv[2]}/tile_{i:03d}.png")
        i += 1
PY

: > cuts.txt
: > cuts.sh
for i in $(seq 0 999); do
  x=$(( (i * 16) % 304 )); y=$(( (i * 16 / 304 * 16 + i) % 184 ))
  printf 'cut sheet.pcx --rect 16x16+%d+%d -o cuts/%04d.png\n' "$x" "$y" "$i" >> cuts.txt
  printf '"%s" sheet.pcx -crop 16x16+%d+%d +repage cuts/%04d.png\n' "$imagemagick" "$x" "$y" "$i" >> cuts.sh
done

# The median wall time of a command, in milliseconds, each run in a fresh folder.
median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    rm -rf tiles cuts && mkdir -p tiles cuts
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

tiles_cut=$(median_ms "$cutter" grid sheet.pcx --cell 16x16 --partial keep -o 'tiles/tile_{i:03}.png')
count=$(ls tiles | wc -l)
tiles_im=$(median_ms "$imagemagick" sheet.pcx -crop 16x16 +repage tiles/tile_%03d.png)
[ "$(ls tiles | wc -l)" = "$count" ] || { echo "ImageMagick wrote $(ls tiles | wc -l) tiles, not $count" >&2; exit 1; }
tiles_pil=$(median_ms "$python" tiles.py sheet.pcx tiles)
[ "$(ls tiles | wc -l)" = "$count" ] || { echo "Pillow wrote $(ls tiles | wc -l) tiles, not $count" >&2; exit 1; }
cuts_list=$(median_ms "$cutter" run cuts.txt)
[ "$(ls cuts | wc -l)" = 1000 ] || { echo "the cut list wrote $(ls cuts | wc -l) cuts" >&2; exit 1; }
cuts_im=$(median_ms bash cuts.sh)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }
printf '%-44s %8s %8s\n' "" "ms" "ratio"
printf '%-44s %8d %8s\n' "tiles ($count): kelmosa-cut grid" "$tiles_cut" "1.0"
printf '%-44s %8d %8s\n' "tiles: ImageMagick convert -crop" "$tiles_im" "$(ratio "$tiles_im" "$tiles_cut")"
printf '%-44s %8d %8s\n' "tiles: Pillow script" "$tiles_pil" "$(ratio "$tiles_pil" "$tiles_cut")"
printf '%-44s %8d %8s\n' "1000 cuts: kelmosa-cut run CUTLIST" "$cuts_list" "1.0"
printf '%-44s %8d %8s\n' "1000 cuts: 1000 ImageMagick invocations" "$cuts_im" "$(ratio "$cuts_im" "$cuts_list")"
