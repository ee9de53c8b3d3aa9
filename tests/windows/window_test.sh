#!/usr/bin/env bash
# The Windows build's window under Wine, on a private X display (Xvfb): it opens
# titled KELMOSA and shows the title, takes L and a typed name (the line about the
# opened picture), and Alt+X ends it with the farewell banner on its standard output.
#   usage: bash window_test.sh KELMOSA_EXE RUN_DIR
set -uo pipefail

exe=$(realpath "${1:?usage: window_test.sh KELMOSA_EXE RUN_DIR}")
run_dir=${2:?usage: window_test.sh KELMOSA_EXE RUN_DIR}
here=$(cd "$(dirname "$0")/.." && pwd)
top=$(cd "$here/.." && pwd)
binary="$top/tools/wine-run.sh"
# shellcheck source=../support/xvfb_session.sh
source "$here/support/xvfb_session.sh"
for tool in import; do
    command -v "$tool" >/dev/null || { echo "FAIL: ImageMagick's $tool is not installed"; exit 1; }
done
start_xvfb
# The programs start through Wine, in a Wine prefix of the test's own: its desktop
# is started on this display (a prefix's desktop started without one opens no
# window), and its services, which keep the output of the program that started them
# open, on nothing.
export WINEPREFIX="$scratch/wine"
"$binary" wineboot --init < /dev/null > /dev/null 2>&1
trap '/usr/lib/wine/wineserver -k 2> /dev/null; cleanup' EXIT

dir="$scratch/window"
# SDL's own Windows driver; no sound card to find
start_program "$dir" SDL_VIDEODRIVER=windows -- "$exe" --mute --scale 2
window=$(find_window)
[ -n "$window" ] || { fail "no window titled KELMOSA appeared: $(cat "$dir/.stderr")"; finish ""; }

said() { grep -qxF "kelmosa: $1" "$dir/.stderr"; }
# Wine's windows under no window manager: xdotool warns of the focus on every key
key() { xdotool key --window "$window" "$@" 2>/dev/null; }
# some pixels of the window lit: the title is drawn
lit() { [ "$(timeout 5 import -window "$window" -format '%[max]' info: 2>/dev/null)" != 0 ]; }
wait_for "the title drawn in the window" lit
key Return
sleep 4.5   # the title's cycle runs out into point mode
key l
sleep 0.3
xdotool type --window "$window" --delay 30 sheet.pcx 2>/dev/null
key Return
wait_for "the opened picture's line" said "opened sheet.pcx"
sleep 0.3
for _ in $(seq 10); do
    running || break
    xdotool keydown --window "$window" alt x 2>/dev/null
    sleep 0.3
    xdotool keyup --window "$window" x alt 2>/dev/null
    sleep 0.5
done
wait_end 30
[ "$status" = 0 ] || fail "the run ended with status $status: $(cat "$dir/.stderr")"
grep -q "Thanks for using!!" "$dir/.stdout" || fail "no farewell banner on stdout: $(cat "$dir/.stdout")"
finish "the Windows window opened, showed the title, opened sheet.pcx and ended with the banner"
