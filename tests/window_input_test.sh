#!/usr/bin/env bash
# The window host's keys and its lines about files, through real X key events under
# Xvfb: keys tapped during the title are over before point mode starts (a Right
# moves nothing, Alt then X does not quit), Shift+arrow presses of any length below
# the typematic delay move the crosshair one pixel each, a 2 ms tap of an arrow
# still moves it, and the terminal says what came of a missing name, a photograph
# of more colours than the screen's, a picture opened, an F12 shot, a save and a
# failed save. The saved box's size shows the
# steps: the file and the line agree.
#
# usage: bash window_input_test.sh KELMOSA_BINARY RUN_DIR
set -uo pipefail

binary=$(realpath "${1:?usage: window_input_test.sh KELMOSA_BINARY RUN_DIR}")
run_dir=${2:?usage: window_input_test.sh KELMOSA_BINARY RUN_DIR}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=support/xvfb_session.sh
source "$here/support/xvfb_session.sh"
for tool in import compare convert; do
    command -v "$tool" >/dev/null || { echo "FAIL: ImageMagick's $tool is not installed"; exit 1; }
done

# The same taps during the title through the headless host, whose taps are a make
# and a break at the same moment: point mode's screen as it starts, with nothing moved.
reference="$scratch/reference"
mkdir -p "$reference"
cp -r "$run_dir"/. "$reference"/
cat > "$reference/taps.txt" <<'SCRIPT'
wait 1200
tap Right
wait 100
tap Alt
wait 100
tap X
wait 100
tap Enter
wait 4000
shot start.png
down Alt
down X
wait 100
up X
up Alt
SCRIPT
(cd "$reference" && "$binary" --headless --script taps.txt >/dev/null 2>&1) ||
    { echo "FAIL: the headless reference run failed"; exit 1; }

start_xvfb
dir="$scratch/input"
start_program "$dir" -- --scale 2 --square-pixels
window=$(find_window)
[ -n "$window" ] || { fail "no window titled KELMOSA appeared: $(cat "$dir/.stderr")"; finish ""; }
folder=$(realpath "$dir")

down() { xdotool keydown --window "$window" "$@"; }
# press KEY SECONDS: KEY down for that long, timed within one xdotool
press() { xdotool keydown --window "$window" "$1" sleep "$2" keyup --window "$window" "$1"; }
up() { xdotool keyup --window "$window" "$@"; }
type_line() { xdotool type --window "$window" --delay 30 "$1"; key Return; }

said() { grep -qxF "kelmosa: $1" "$dir/.stderr"; }
# The line comes while the prompt still has the keyboard: the next key waits for
# the program's own handler to be back.
settle() { sleep 0.25; }
status_line_lit() {  # text row 24 of the 640x400 window
    [ "$(timeout 2 import -window "$window" -crop 640x16+0+368 +repage -format '%[max]' info: 2>/dev/null)" != 0 ]
}

# Text row 24 of two 320x200 shots: the same status line, pixel for pixel.
same_status_line() {
    [ "$(compare -metric AE -extract 320x8+0+184 "$1" "$2" null: 2>&1)" = 0 ]
}

wait_for "the title" xdotool search --onlyvisible --name '^KELMOSA' >/dev/null
sleep 1.2
press Right 0.002
sleep 0.1
press alt 0.002
sleep 0.1
press x 0.002
sleep 0.1
key Return
wait_for "point mode's status line" status_line_lit   # at the end of the title's cycle
sleep 0.3
running || fail "Alt, then X, tapped apart during the title, quit the program as point mode began"
key F12
wait_for "the first shot's line" said "screenshot saved as $folder/kelmosa-001.png"
same_status_line "$dir/kelmosa-001.png" "$reference/start.png" ||
    fail "a Right tapped during the title moved the crosshair in point mode (see text row 24 of the shot)"

key l
sleep 0.3
type_line nosuch.pcx
wait_for "the missing name's line" said "cannot open nosuch.pcx: No such file or directory"
settle
# a photograph of 3,412 colours is a name that cannot be opened, and the line says why
python3 -c 'import sys; sys.stdout.buffer.write(b"P6 3412 1 255\n" + bytes(v for i in range(3412) for v in (i & 255, i >> 8, 99)))' \
    > "$scratch/photo.ppm"
convert "$scratch/photo.ppm" PNG24:"$dir/photo.png"
key l
sleep 0.3
type_line photo.png
wait_for "the photograph's line" said "photo.png has 3,412 colours; KELMOSA shows up to 256: see kelmosa-cut remap"
settle
key l
sleep 0.3
type_line sheet.pcx
wait_for "the opened picture's line" said "opened sheet.pcx"
settle
key F12
wait_for "the shot's line" said "screenshot saved as $folder/kelmosa-002.png"
[ -s "$dir/kelmosa-002.png" ] || fail "F12's line names a shot that is not there"

# A box from the crosshair: four Shift+Right presses and three Shift+Down presses of
# lengths from 2 ms to 100 ms, a pixel each whatever their length; then a 2 ms tap of
# a plain Down, which must not be lost: 5 wide, and at least 5 deep (a tap that the X
# server stretches past a frame moves more, as a held arrow does).
key space
sleep 0.2
down shift
for length in 0.002 0.03 0.1 0.06; do
    press Right "$length"; sleep 0.1
done
for length in 0.08 0.002 0.1; do
    press Down "$length"; sleep 0.1
done
up shift
sleep 0.1
press Down 0.002
sleep 0.2
key space                    # confirmed
sleep 0.2
press s 0.05
sleep 0.3
type_line steps.spr
wait_for "the save's line" grep -qF "kelmosa: saved steps.spr (" "$dir/.stderr"
read -r w h < <(od -An -t d2 -N 4 "$dir/steps.spr")
[ "$w" = 5 ] || fail "four Shift+Right steps made a box ${w} wide, not 5"
[ "$h" -ge 5 ] || fail "three Shift+Down steps and a 2 ms tap made a box ${h} deep, not 5 or more"
said "saved steps.spr (${w}x${h}, $((4 + w * h)) bytes) in $folder" ||
    fail "the save's line does not give the ${w}x${h} box in $folder: $(grep 'saved steps' "$dir/.stderr")"
sleep 0.4                    # the success message's wait, with the keyboard still the prompt's
settle

key s
sleep 0.3
type_line nodir/x.spr
wait_for "the failed save's line" said "cannot save nodir/x.spr: No such file or directory"
settle

press Escape 0.15
sleep 0.2
down alt x
wait_end 20
up alt x 2>/dev/null
[ "$status" = 0 ] || fail "the session ended with status $status: $(cat "$dir/.stderr")"
# every line on standard error is one of KELMOSA's own
stray=$(grep -v '^kelmosa: ' "$dir/.stderr")
[ -z "$stray" ] || fail "stray lines on standard error: $stray"

finish "window input test passed"
