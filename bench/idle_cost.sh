#!/usr/bin/env bash
# What the window host costs in CPU time under Xvfb, itself and the X server drawing
# it: the same frame copied onto the screen at every refresh (still), a loop that only
# waits for a key (wait), a counted wait as the title's (count), a crosshair and
# status line moving at every refresh as while an arrow is held (moving), and a
# frame that changes whole at every refresh
# (changing). First at the default window size on 1280x800, with sound and without
# (--mute: no sound device at all, to show what the sound thread takes); then muted,
# in a window filling a 1920x1080 and a 3840x2160 screen, as fullscreen would. Aims:
# under 1% of one core while nothing changes, under 20% while everything does; at
# most 10% at 1080p and 20% at 4K while moving, host and X server together.
#
# usage: bash bench/idle_cost.sh BUILD_DIR [SECONDS] [SIZES]
#   SIZES: screens to fill, like "1920x1080 3840x2160" (the default); "" for none.
set -euo pipefail

build=${1:?usage: idle_cost.sh BUILD_DIR [SECONDS] [SIZES]}
seconds=${2:-10}
sizes=${3-1920x1080 3840x2160}
driver="$build/bench/idle_driver"
[ -x "$driver" ] || { echo "no $driver: build the idle_driver target" >&2; exit 2; }
warmup=2
ticks=$(getconf CLK_TCK)

scratch=$(mktemp -d)
xvfb_pid=""
driver_pid=""
stop_xvfb() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}
cleanup() {
    [ -n "$driver_pid" ] && kill "$driver_pid" 2>/dev/null || true
    stop_xvfb
    rm -rf "$scratch"
}
trap cleanup EXIT

# A screen of the given size; Xvfb picks a free display number itself and tells it on fd 3.
start_xvfb() {
    stop_xvfb
    : >"$scratch/display"
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$scratch/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$scratch/display" ] && break
        sleep 0.1
    done
    display=":$(head -1 "$scratch/display" 2>/dev/null)"
    [ "$display" != ":" ] || { echo "Xvfb did not start" >&2; exit 2; }
    for _ in $(seq 100); do
        DISPLAY=$display xdpyinfo >/dev/null 2>&1 && return
        sleep 0.1
    done
    echo "Xvfb did not answer on $display" >&2
    exit 2
}

# utime + stime of a process, all its threads, in clock ticks.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }

percent() { awk -v t="$1" -v hz="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'; }

# measure STATE FILL [--mute]: FILL is a screen size for the window to fill, or "-".
measure() {
    local state=$1 fill=$2
    local mute=${3:-}
    DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        "$driver" "$state" $((warmup + seconds + 5)) $mute &
    driver_pid=$!
    if [ "$fill" != - ]; then
        # No window manager here to make it fullscreen: the window is made the screen's size.
        local window
        window=$(DISPLAY=$display timeout 10 xdotool search --sync --onlyvisible --name '^KELMOSA' | head -1)
        DISPLAY=$display xdotool windowmove "$window" 0 0 windowsize "$window" "${fill%x*}" "${fill#*x}"
    fi
    sleep "$warmup"
    local p0 x0 p1 x1
    p0=$(cpu_ticks "$driver_pid")
    x0=$(cpu_ticks "$xvfb_pid")
    sleep "$seconds"
    p1=$(cpu_ticks "$driver_pid")
    x1=$(cpu_ticks "$xvfb_pid")
    kill "$driver_pid" 2>/dev/null || true
    wait "$driver_pid" 2>/dev/null || true
    driver_pid=""
    local host xvfb
    host=$(percent $((p1 - p0)))
    xvfb=$(percent $((x1 - x0)))
    printf '%-10s %-16s host %6s%%   Xvfb %6s%%   together %6s%%\n' "${fill/-/default}" "$state $mute" \
        "$host" "$xvfb" "$(awk -v a="$host" -v b="$xvfb" 'BEGIN { printf "%.2f", a + b }')"
}

echo "CPU over $seconds s of wall time, in percent of one core; sound on SDL's dummy driver:"
start_xvfb 1280x800
measure still -
measure still - --mute
measure wait -
measure count -
measure moving - --mute
measure changing -
measure changing - --mute
for size in $sizes; do
    start_xvfb "$size"
    measure still "$size" --mute
    measure moving "$size" --mute
    measure changing "$size" --mute
done
