#!/usr/bin/env bash
# A whole session through the real window host under Xvfb, typed as real X key
# events: the title, then Enter; L, a picture's name, Enter; Space, arrows, Space;
# S, a file name, Enter; Esc, then Alt+X. It checks the saved file byte for byte
# against the picture, the exit status and the banner, and that the window shows
# point mode's screen in the right colours. Each step waits for the window to show
# that the one before it took effect.
#
# usage: bash window_session_test.sh KELMOSA_BINARY RUN_DIR
set -uo pipefail

binary=$(realpath "${1:?usage: window_session_test.sh KELMOSA_BINARY RUN_DIR}")
run_dir=${2:?usage: window_session_test.sh KELMOSA_BINARY RUN_DIR}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=support/xvfb_session.sh
source "$here/support/xvfb_session.sh"
for tool in import convert compare od; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
[ -f "$run_dir/sheet.pcx" ] || { echo "FAIL: no sheet.pcx in $run_dir"; exit 1; }

start_xvfb
dir="$scratch/session"
# A FIFO named at both prompts must not hold the program up: it fails at once.
mkdir -p "$dir" && mkfifo "$dir/pipe"
# Mesa's software GL leaks a little and unloads itself before a leak checker looks.
start_program "$dir" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" -- --scale 2 --square-pixels
window=$(find_window)
[ -n "$window" ] || { fail "no window titled KELMOSA appeared: $(cat "$dir/.stderr")"; finish ""; }

# Areas of the 640x400 window (--scale 2 --square-pixels: each screen pixel is 2x2).
WHOLE=640x400+0+0
STATUS_ROW=640x16+0+368        # text row 24, where the status line and the message stand
LOAD_PROMPT=240x16+144+176     # "File to read : " at column 10, row 12
SAVE_PROMPT=240x16+96+176      # "File to save : " at column 7, row 12
BOX_CORNER=16x16+312+258       # the box's top-left corner, one pixel up and left of 161,134

# What an area "WxH+X+Y" of the window shows, as a checksum. A capture that comes back
# short (import can fail while the window is busy) is taken again.
looks() {
    local size=${1%%+*}
    local want=$((${size%x*} * ${size#*x} * 3))
    for _ in 1 2 3 4 5; do
        import -window "$window" -crop "$1" +repage -depth 8 "rgb:$scratch/area.rgb" 2>/dev/null
        if [ "$(stat -c %s "$scratch/area.rgb" 2>/dev/null)" = "$want" ]; then
            md5sum < "$scratch/area.rgb"
            return
        fi
        sleep 0.05
    done
    echo "no capture"
}
differs() { [ "$(looks "$1")" != "$2" ]; }
same() { [ "$(looks "$1")" = "$2" ]; }
lit() { [ "$(import -window "$window" -crop "$1" +repage -format '%[max]' info: 2>/dev/null)" != 0 ]; }


# then_changes AREA WHAT COMMAND...: runs COMMAND, then waits until AREA shows
# something else than it did before.
then_changes() {
    local area=$1 what=$2
    shift 2
    local before
    before=$(looks "$area")
    "$@"
    wait_for "$what" differs "$area" "$before"
}

# hold_until AREA WHAT KEY: holds KEY down until AREA changes.
hold_until() {
    local area=$1 what=$2 key=$3
    then_changes "$area" "$what" xdotool keydown --window "$window" "$key"
    xdotool keyup --window "$window" "$key"
}

wait_for "the title's first frame" lit "$WHOLE"
then_changes "$STATUS_ROW" "point mode's status line" key Return  # at the end of the title's cycle
then_changes "$LOAD_PROMPT" "the load prompt" key l
xdotool type --window "$window" --delay 40 "pipe"
then_changes "$LOAD_PROMPT" "point mode after loading a FIFO" key Return
then_changes "$LOAD_PROMPT" "the load prompt" key l
xdotool type --window "$window" --delay 40 "sheet.pcx"
then_changes "$LOAD_PROMPT" "the sheet to load" key Return

# What the window shows against what the screen holds, at this moment.
key F12
wait_for "F12's shot" test -s "$dir/kelmosa-001.png"
import -window "$window" -depth 8 "rgb:$scratch/window.rgb" 2>"$scratch/import.log" ||
    fail "import could not read the window: $(cat "$scratch/import.log")"

point_status=$(looks "$STATUS_ROW")  # "X:161 Y:134"
then_changes "$STATUS_ROW" "the box's status line" key space   # the anchor: 161,134
# ten taps each way, a pixel a tap: an 11x11 box that takes in part of the sleeping dog
for _ in $(seq 10); do then_changes "$STATUS_ROW" "the box to widen" key Right; done
for _ in $(seq 10); do then_changes "$STATUS_ROW" "the box to deepen" key Down; done
then_changes "$BOX_CORNER" "the box to turn blue" key space    # confirmed, back at the anchor
hold_until "$SAVE_PROMPT" "the save prompt" s                  # saved where it was stretched
xdotool type --window "$window" --delay 40 "pipe"
then_changes "$SAVE_PROMPT" "the prompt to go after saving to a FIFO" key Return
# the preview has no status line; save mode's own pass, with the keyboard back, does
wait_for "save mode's status line after the failed save" lit "$STATUS_ROW"
then_changes "$SAVE_PROMPT" "the save prompt again" key s
xdotool type --window "$window" --delay 40 "cut.spr"
key Return
wait_for "cut.spr" test -f "$dir/cut.spr"
# Esc leaves save mode with the cursor on the box's corner, the anchor, where point
# mode's status line reads as it did before the box
xdotool keydown --window "$window" Escape
wait_for "point mode after Esc" same "$STATUS_ROW" "$point_status"
xdotool keyup --window "$window" Escape
xdotool keydown --window "$window" alt x
wait_end 20
xdotool keyup alt x 2>/dev/null

[ "$status" = 0 ] || fail "the session ended with status $status: $(cat "$dir/.stderr")"
grep -q "Thanks for using!!" "$dir/.stdout" || fail "no farewell banner in the terminal: $(cat "$dir/.stdout")"
[ -f "$dir/kelmosa-001.png" ] || fail "F12 saved no shot"
[ -f "$dir/cut.spr" ] || fail "no cut.spr was saved"
[ "$failures" -eq 0 ] || finish ""

# The number of pixels that differ between two images.
pixels_differing() { compare -metric AE "$1" "$2" null: 2>&1; }

# The screen is the picture in the DAC's colours (6 bits a channel, widened back to
# 8), but for the crosshair at 161,134 and the status line.
convert -size 256x1 xc: -fx 'q = floor(i / 4); (4 * q + floor(q / 16)) / 255' -depth 16 "$scratch/dac.png"
overlays=(-fill black -draw "rectangle 157,130 163,136" -draw "rectangle 0,184 319,191")
convert "$dir/sheet.pcx" "$scratch/dac.png" -interpolate integer -clut "${overlays[@]}" "$scratch/picture.png"
convert "$dir/kelmosa-001.png" -type TrueColor "${overlays[@]}" "$scratch/screen.png"
[ "$(identify -format '%w %h %z %r' "$dir/kelmosa-001.png")" = "320 200 8 PseudoClass sRGB " ] ||
    fail "kelmosa-001.png is not a 320x200 8-bit indexed PNG: $(identify "$dir/kelmosa-001.png")"
wrong=$(pixels_differing "$scratch/picture.png" "$scratch/screen.png")
[ "$wrong" = 0 ] || fail "$wrong screen pixels are not the picture's"

# The window: 640x400, each screen pixel two by two, in the shot's colours.
size=$(stat -c %s "$scratch/window.rgb")
if [ "$size" = $((640 * 400 * 3)) ]; then
    convert "$dir/kelmosa-001.png" -scale 200% -type TrueColor "$scratch/screen2.png"
    convert -size 640x400 -depth 8 "rgb:$scratch/window.rgb" "$scratch/window.png"
    wrong=$(pixels_differing "$scratch/screen2.png" "$scratch/window.png")
    [ "$wrong" = 0 ] || fail "$wrong window pixels are not the screen's colours"
else
    fail "the window holds $size bytes, not 640x400"
fi

# The cut-out: saved at the anchor, 161,134, with the size it was stretched to, and
# in the picture's own colours once its indices go through the picture's palette.
read -r w h < <(od -An -t d2 -N 4 "$dir/cut.spr")
if [ "$w" -ge 2 ] && [ "$h" -ge 2 ] && [ "$(stat -c %s "$dir/cut.spr")" = $((4 + w * h)) ]; then
    tail -c +5 "$dir/cut.spr" > "$scratch/cut.raw"
    tail -c 768 "$dir/sheet.pcx" > "$scratch/palette.raw"
    convert -size "${w}x${h}" -depth 8 "gray:$scratch/cut.raw" -size 256x1 -depth 8 "rgb:$scratch/palette.raw" \
        -interpolate integer -clut "$scratch/cut.png"
    convert "$dir/sheet.pcx" -crop "${w}x${h}+160+133" +repage -type TrueColor "$scratch/under.png"
    wrong=$(pixels_differing "$scratch/cut.png" "$scratch/under.png")
    [ "$wrong" = 0 ] || fail "$wrong pixels of cut.spr are not the picture's under the box at 160,133"
    [ -n "$(tr -d '\0' < "$scratch/cut.raw")" ] || fail "the box holds nothing but colour 0"
    echo "saved a ${w}x${h} cut-out"
else
    fail "cut.spr holds $(stat -c %s "$dir/cut.spr") bytes for ${w}x${h}"
fi

finish "window session test passed"
