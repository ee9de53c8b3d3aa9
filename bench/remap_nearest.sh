#!/usr/bin/env bash
# kelmosa-cut remap --nearest against ImageMagick's -remap with +dither, whole
# processes on the same input: a 4096x4096 true-colour picture (smooth shading,
# edges and grain, made here with a fixed seed) onto a 256-colour palette made from
# it by Pillow's median cut. Each row prints the median wall time over the rounds
# and the summed colour error of the result against the input, over all 16,777,216
# pixels: in Oklab (what remap minimises) and as RGB distance.
# Aim: at most ImageMagick's error, in less time.
#
# usage: bash bench/remap_nearest.sh BUILD_DIR [ROUNDS]
#   BUILD_DIR holds kelmosa-cut and bench/colour_error (the bench preset's build-bench).
#   Needs imagemagick, python3-pil and python3-numpy.
set -euo pipefail

build=${1:?usage: remap_nearest.sh BUILD_DIR [ROUNDS]}
rounds=${2:-3}
build=$(cd "$build" && pwd)
cutter="$build/kelmosa-cut"
measure="$build/bench/colour_error"
for program in "$cutter" "$measure"; do
  [ -x "$program" ] || { echo "no $program: build the bench preset" >&2; exit 2; }
done
imagemagick=$(command -v magick || command -v convert) || { echo "no ImageMagick" >&2; exit 2; }
python=python3
if ! "$python" -c 'import PIL, numpy' 2>/dev/null; then python=/usr/bin/python3; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" - "$work" <<'PY'
import sys
import numpy as np
from PIL import Image
out = sys.argv[1]
n = 4096
rng = np.random.default_rng(7)
y, x = np.mgrid[0:n, 0:n].astype(np.float32) / n
r = 128 + 100 * np.sin(6.0 * x + 2.0 * y) + 20 * np.sin(40 * x * y)
g = 128 + 100 * np.sin(5.0 * y - 3.0 * x + 1.0)
b = 128 + 90 * np.cos(9.0 * (x - 0.5) ** 2 + 7.0 * (y - 0.4) ** 2)
a = np.stack([r, g, b], axis=-1)
a[(((x * 8).astype(int) + (y * 8).astype(int)) % 5) == 0] *= 0.6  # hard edges
a += rng.normal(0, 6, a.shape)
picture = Image.fromarray(np.clip(a, 0, 255).astype(np.uint8), "RGB")
picture.save(out + "/photo.png", compress_level=1)
small = picture.resize((512, 512))
colours = small.quantize(256, method=Image.Quantize.MEDIANCUT).getpalette()[:768]
colours += [0] * (768 - len(colours))
with open(out + "/palette.gpl", "w") as f:
    f.write("GIMP Palette\nName: median cut\n#\n")
    for i in range(256):
        f.write("%d %d %d\n" % tuple(colours[i * 3:i * 3 + 3]))
Image.frombytes("RGB", (256, 1), bytes(colours)).save(out + "/palette.png")
PY

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds() {  # the wall time of a command, in seconds
  local start=$EPOCHREALTIME
  "$@" > /dev/null
  echo "$EPOCHREALTIME - $start" | bc -l
}
ours=() theirs=()
for _ in $(seq "$rounds"); do
  ours+=("$(seconds "$cutter" remap "$work/photo.png" --to "$work/palette.gpl" --nearest -o "$work/ours.png")")
  theirs+=("$(seconds "$imagemagick" "$work/photo.png" +dither -remap "$work/palette.png" "PNG8:$work/theirs.png")")
done
printf '%-22s %8s  %s\n' tool seconds "summed error"
printf '%-22s %8.2f  %s\n' "kelmosa-cut remap" "$(printf '%s\n' "${ours[@]}" | median)" \
  "$("$measure" "$work/photo.png" "$work/ours.png")"
printf '%-22s %8.2f  %s\n' "ImageMagick -remap" "$(printf '%s\n' "${theirs[@]}" | median)" \
  "$("$measure" "$work/photo.png" "$work/theirs.png")"
