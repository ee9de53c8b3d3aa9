#!/usr/bin/env bash
# Writes the three 320x200 8-bit PCX pictures of the decoding benchmark:
#   plasma.pcx  ImageMagick's plasma fractal reduced to 256 colours: a real picture
#   flat.pcx    a few flat shapes: long runs
#   noise.pcx   uniformly random indices: runs barely help
# Fixed seeds, so the files come out the same each time. Needs imagemagick and
# python3-pil.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
python=python3
if ! "$python" -c 'import PIL' 2>/dev/null; then python=/usr/bin/python3; fi
imagemagick=$(command -v magick || command -v convert)

"$imagemagick" -seed 1 -size 320x200 plasma:fractal -colors 256 -type Palette "PCX:$here/plasma.pcx"
"$imagemagick" -size 320x200 xc:navy +antialias -fill orange -draw "rectangle 40,30 280,170" \
  -fill white -draw "circle 160,100 160,60" -type Palette "PCX:$here/flat.pcx"
"$python" - "$here/noise.pcx" <<'PY'
import random, sys
from PIL import Image
rng = random.Random(1)
im = Image.new("P", (320, 200))
im.putpalette([rng.randrange(256) for _ in range(768)])
im.putdata([rng.randrange(256) for _ in range(320 * 200)])
im.save(sys.argv[1])
PY

for name in plasma flat noise; do
  "$python" - "$here/$name.pcx" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
xmax, ymax = data[8] | data[9] << 8, data[10] | data[11] << 8
if (data[3], data[65], data[-769], xmax, ymax) != (8, 1, 0x0C, 319, 199):
    sys.exit(sys.argv[1] + ": not a 320x200 8-bit one-plane picture with a 256-colour palette")
print(f"{sys.argv[1]}: {len(data)} bytes")
PY
done
