#!/usr/bin/env bash
# How the real window host scales the frame under Xvfb: with --scaling integer every
# screen pixel is a whole block of window pixels in the screen's colours, centred in a
# black letterbox; with the default sharp scaling at a whole multiple too. Each check
# compares the window with an F12 shot of the screen taken before and after it.
#
# usage: bash window_scaling_test.sh KELMOSA_BINARY RUN_DIR
set -uo pipefail

binary=$(realpath "${1:?usage: window_scaling_test.sh KELMOSA_BINARY RUN_DIR}")
run_dir=${2:?usage: window_scaling_test.sh KELMOSA_BINARY RUN_DIR}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=support/xvfb_session.sh
source "$here/support/xvfb_session.sh"
for tool in import convert compare; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
start_xvfb

# shot_of DIR N: waits for F12's N-th shot to be written whole.
shot_of() {
    local file
    file=$(printf '%s/kelmosa-%03d.png' "$1" "$2")
    local deadline=$((SECONDS + 10))
    until [ -s "$file" ] && identify "$file" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] && running || return 1
        sleep 0.05
    done
    echo "$file"
}

# check_window NAME WIDTHxHEIGHT BLOCKxBLOCK LEFT TOP [VAR=value...] [-- kelmosa
# arguments...]: the window of that size shows each screen pixel as a block of that
# size, the frame's top-left corner at LEFT,TOP and black around it. With $KEYS set,
# those keys are pressed first. The title animates, so the window is read between two
# shots that agree; a few tries find such a moment.
check_window() {
    local name=$1 size=$2 block=$3 left=$4 top=$5
    shift 5
    local dir="$scratch/$name"
    start_program "$dir" "$@"
    local window
    window=$(find_window)
    [ -n "$window" ] || { fail "$name: no window appeared: $(cat "$dir/.stderr")"; return; }
    local n=0 tries=0 matched=""
    sleep 0.5
    [ -n "${KEYS:-}" ] && xdotool key --window "$window" $KEYS && sleep 0.3
    while [ -z "$matched" ] && [ "$tries" -lt 8 ] && running; do
        tries=$((tries + 1))
        xdotool key --window "$window" F12
        n=$((n + 1))
        local before after
        before=$(shot_of "$dir" "$n") || break
        sleep 0.1  # a refresh or two, for the window to show what the shot holds
        import -window "$window" -depth 8 "$scratch/$name.png" 2>/dev/null || continue
        xdotool key --window "$window" F12
        n=$((n + 1))
        after=$(shot_of "$dir" "$n") || break
        [ "$(compare -metric AE "$before" "$after" null: 2>&1)" = 0 ] || continue
        local got
        got=$(identify -format '%wx%h' "$scratch/$name.png")
        [ "$got" = "$size" ] || { fail "$name: the window is $got, not $size"; matched=no; break; }
        # The shot scaled by whole blocks and placed on black is what the window must show.
        convert "$before" -sample "$block!" -background black -extent "$size-$left-$top" -depth 8 \
            "$scratch/$name-want.png"
        local wrong
        wrong=$(compare -metric AE "$scratch/$name.png" "$scratch/$name-want.png" null: 2>&1)
        [ "$wrong" = 0 ] || fail "$name: $wrong window pixels differ from the screen's colours"
        matched=yes
    done
    [ -n "$matched" ] || fail "$name: no two shots in a row agreed"
    kill "$program_pid" 2>/dev/null
    wait_end 5
}

# 960x720 at 4:3: three across would need four down, so two by two, letterboxed.
check_window integer 960x720 640x400 160 160 -- --scale 3 --scaling integer
# Sharp at a whole multiple is the same whole blocks.
check_window sharp 960x600 960x600 0 0 -- --scale 3 --square-pixels
# The same through SDL's renderer, as on a machine with a GPU.
check_window renderer 960x720 640x400 160 160 SDL_RENDER_DRIVER=software -- --scale 3 --scaling integer
# With no window manager here, Alt+Enter cannot make the window fullscreen; the frame
# must still fit the window as it stands, not the screen.
KEYS=alt+Return check_window fullscreen 960x720 640x400 160 160 -- --scale 3 --scaling integer

finish "window scaling test passed"
