#!/usr/bin/env bash
# A whole session through the real window host under Xvfb, typed as real X key
# events: the title, then Enter; L, a picture's name, Enter; Space, arrows, Space;
# S, a file name, Enter; Esc, then Alt+X. It checks the saved file byte for byte
# against the picture, the exit status and the banner, and that the window shows
# point mode's screen in the right colours.
#
# usage: bash window_session_test.sh KELMOSA_BINARY RUN_DIR
set -uo pipefail

binary=$(realpath "${1:?usage: window_session_test.sh KELMOSA_BINARY RUN_DIR}")
run_dir=${2:?usage: window_session_test.sh KELMOSA_BINARY RUN_DIR}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=support/xvfb_session.sh
source "$here/support/xvfb_session.sh"
command -v import >/dev/null || { echo "FAIL: ImageMagick's import is not installed"; exit 1; }
[ -f "$run_dir/sheet.pcx" ] || { echo "FAIL: no sheet.pcx in $run_dir"; exit 1; }

start_xvfb
dir="$scratch/session"
# Mesa's software GL leaks a little and unloads itself before a leak checker looks.
start_program "$dir" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" -- --scale 2 --square-pixels
window=$(find_window)
[ -n "$window" ] || { fail "no window titled KELMOSA appeared: $(cat "$dir/.stderr")"; finish ""; }

key() { xdotool key --window "$window" "$@"; }
hold() {  # hold KEY... for $HOLD seconds
    xdotool keydown --window "$window" "$@"
    sleep "${HOLD:-0.12}"
    xdotool keyup --window "$window" "$@"
}

sleep 0.5
key Return
sleep 3.6                    # the title ends when its cycle does
key l
sleep 0.3
xdotool type --window "$window" --delay 40 "sheet.pcx"
key Return
sleep 1

# What the window shows against what the screen holds, at this moment.
key F12
sleep 0.5
import -window "$window" -depth 8 "rgb:$scratch/window.rgb" 2>"$scratch/import.log" ||
    fail "import could not read the window: $(cat "$scratch/import.log")"

key space                    # the anchor: the cursor has not moved, so 161,134
sleep 0.2
hold Right
sleep 0.1
hold Down
sleep 0.2
key space                    # confirmed: the box goes back to the anchor
sleep 0.2
HOLD=0.1 hold s              # saved where it was stretched
sleep 0.5
xdotool type --window "$window" --delay 40 "cut.spr"
key Return
sleep 1.5
HOLD=0.15 hold Escape
sleep 0.3
HOLD=0.3 hold alt x
wait_end 20

[ "$status" = 0 ] || fail "the session ended with status $status: $(cat "$dir/.stderr")"
grep -q "Thanks for using!!" "$dir/.stdout" || fail "no farewell banner in the terminal: $(cat "$dir/.stdout")"
[ -f "$dir/kelmosa-001.png" ] || fail "F12 saved no shot"
[ -f "$dir/cut.spr" ] || fail "no cut.spr was saved"

python3 - "$dir" "$scratch/window.rgb" <<'PY' || fail "the checks of the picture failed"
import struct, sys, zlib

folder, window_rgb = sys.argv[1], sys.argv[2]

def pcx(path):
    """The picture's indices and palette, decoded here on their own."""
    data = open(path, "rb").read()
    xmax, ymax = struct.unpack("<hh", data[8:12])
    per_line = struct.unpack("<H", data[66:68])[0]
    width, height = xmax + 1, ymax + 1
    stream, at = bytearray(), 128
    while len(stream) < per_line * height:
        b = data[at]; at += 1
        if b >= 0xC0:
            stream += bytes([data[at]]) * (b & 0x3F); at += 1
        else:
            stream.append(b)
    pixels = [stream[r * per_line:r * per_line + width] for r in range(height)]
    colours = data[-768:]
    return width, height, pixels, [tuple(colours[i * 3:i * 3 + 3]) for i in range(256)]

def png(path):
    """An 8-bit indexed PNG's rows of indices and its palette."""
    data = open(path, "rb").read()
    at, idat, plte = 8, b"", b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 3), "not 8-bit indexed"
        elif kind == b"PLTE":
            plte = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, rows, previous = zlib.decompress(idat), [], bytearray(width)
    for y in range(height):
        line = raw[y * (width + 1):(y + 1) * (width + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(width):
            a = row[x - 1] if x else 0
            b = previous[x]
            c = previous[x - 1] if x else 0
            if kind == 1: row[x] = (row[x] + a) & 255
            elif kind == 2: row[x] = (row[x] + b) & 255
            elif kind == 3: row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row)
        previous = row
    return width, height, rows, [tuple(plte[i * 3:i * 3 + 3]) for i in range(len(plte) // 3)]

def eight_bit(v):
    v >>= 2  # the DAC keeps 6 bits of the file's 8
    return (v << 2) | (v >> 4)

ok = True
def check(condition, message):
    global ok
    if not condition:
        print("FAIL:", message)
        ok = False

pw, ph, picture, pcx_colours = pcx(folder + "/sheet.pcx")
sw, sh, shown, shot_colours = png(folder + "/kelmosa-001.png")
check((pw, ph, sw, sh) == (320, 200, 320, 200), "sizes %r" % ((pw, ph, sw, sh),))

# The screen is the picture, but for the crosshair at 161,134 and the status line.
for y in range(200):
    for x in range(320):
        overlay = (157 <= x <= 163 and 130 <= y <= 136) or 184 <= y <= 191
        if not overlay and shown[y][x] != picture[y][x]:
            check(False, "screen pixel %d,%d is %d, the picture's is %d" % (x, y, shown[y][x], picture[y][x]))
            break
check(shot_colours == [tuple(eight_bit(c) for c in rgb) for rgb in pcx_colours],
      "the screen's colours are not the picture's")

# The window: 640x400 for --scale 2 with square pixels, each pixel two by two.
rgb = open(window_rgb, "rb").read()
check(len(rgb) == 640 * 400 * 3, "the window holds %d bytes, not 640x400" % len(rgb))
if len(rgb) == 640 * 400 * 3:
    wrong = 0
    for y in range(400):
        for x in range(640):
            want = shot_colours[shown[y // 2][x // 2]]
            at = (y * 640 + x) * 3
            if tuple(rgb[at:at + 3]) != want:
                wrong += 1
    check(wrong == 0, "%d window pixels are not the screen's colours" % wrong)

# The cut-out: saved at the anchor, 161,134, with the size it was stretched to.
cut = open(folder + "/cut.spr", "rb").read()
w, h = struct.unpack("<hh", cut[:4])
check(w >= 2 and h >= 2, "the box is %dx%d" % (w, h))
check(len(cut) == 4 + w * h, "cut.spr holds %d bytes for %dx%d" % (len(cut), w, h))
want = b"".join(bytes(picture[133 + r][160:160 + w]) for r in range(h))
check(cut[4:] == want, "cut.spr is not the picture's pixels under the box at 160,133")
check(any(cut[4:]), "the box holds nothing but colour 0")
print("saved a %dx%d cut-out" % (w, h))
sys.exit(0 if ok else 1)
PY

finish "window session test passed"
