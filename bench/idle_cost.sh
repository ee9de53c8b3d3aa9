#!/usr/bin/env bash
# What the window host costs in CPU time under Xvfb at 1280x800: the same frame
# copied onto the screen at every refresh (still), a loop that only waits for a key
# (wait), and a frame that changes at every refresh (changing); with sound, and
# without (--mute) to show what the sound thread takes. Aims: under 1% of one core
# while nothing changes, under 20% while everything does.
#
# usage: bash bench/idle_cost.sh BUILD_DIR [SECONDS]
set -euo pipefail

build=${1:?usage: idle_cost.sh BUILD_DIR [SECONDS]}
seconds=${2:-10}
driver="$build/bench/idle_driver"
[ -x "$driver" ] || { echo "no $driver: build the idle_driver target" >&2; exit 2; }
warmup=2
ticks=$(getconf CLK_TCK)

scratch=$(mktemp -d)
xvfb_pid=""
driver_pid=""
cleanup() {
    [ -n "$driver_pid" ] && kill "$driver_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and tells it on fd 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
display=":$(head -1 "$scratch/display" 2>/dev/null)"
[ "$display" != ":" ] || { echo "Xvfb did not start" >&2; exit 2; }
for _ in $(seq 100); do
    DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
DISPLAY=$display xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not answer on $display" >&2; exit 2; }

# utime + stime of a process, all its threads, in clock ticks.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }

percent() { awk -v t="$1" -v hz="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'; }

measure() {
    local state=$1
    local mute=${2:-}
    DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        "$driver" "$state" $((warmup + seconds + 3)) $mute &
    driver_pid=$!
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
    printf '%-16s host %6s%% of a core   (Xvfb drawing it: %s%%)\n' \
        "$state $mute" "$(percent $((p1 - p0)))" "$(percent $((x1 - x0)))"
}

echo "CPU over $seconds s of wall time, window host at its default size on 1280x800,"
echo "sound on SDL's dummy driver (--mute: no sound device at all):"
measure still
measure still --mute
measure wait
measure changing
measure changing --mute
