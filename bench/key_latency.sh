#!/usr/bin/env bash
# Key to screen under Xvfb: for each KELMOSA binary given, in one run, the time from
# a real X key event to the window showing its effect, from rest and while moving,
# over COUNT keys each (key_latency.cpp). A refresh is 14.3 ms.
#
# usage: bash bench/key_latency.sh BUILD_DIR [COUNT] [OTHER_KELMOSA...]
set -euo pipefail

build=${1:?usage: key_latency.sh BUILD_DIR [COUNT] [OTHER_KELMOSA...]}
count=${2:-100}
shift $(( $# >= 2 ? 2 : 1 ))
tool="$build/bench/key_latency"
[ -x "$tool" ] || { echo "no $tool: build the key_latency target (needs libxtst-dev)" >&2; exit 2; }
binaries=()
for b in "$build/kelmosa" "$@"; do binaries+=("$(realpath "$b")"); done

scratch=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -1 "$scratch/display")"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# A picture all of colour 0, with every other colour white: only the crosshair shows.
python3 - "$scratch/black.pcx" <<'PY'
import struct, sys
header = struct.pack("<BBBBhhhhhh48sBBhh58s", 10, 5, 1, 8, 0, 0, 319, 199, 72, 72, b"", 0, 1, 320, 1, b"")
row = bytes([0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xC5, 0])
open(sys.argv[1], "wb").write(header + row * 200 + b"\x0c" + bytes(3) + b"\xff" * 765)
PY

for binary in "${binaries[@]}"; do
    dir="$scratch/run"
    rm -rf "$dir" && mkdir -p "$dir" && cp "$scratch/black.pcx" "$dir/"
    (cd "$dir" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$binary" --scale 2 --square-pixels \
        >/dev/null 2>&1) &
    program_pid=$!
    window=$(xdotool search --sync --onlyvisible --name '^KELMOSA' | head -1)
    sleep 0.5
    xdotool key --window "$window" Return
    sleep 3.6
    xdotool key --window "$window" l
    sleep 0.3
    xdotool type --window "$window" --delay 30 "black.pcx"
    xdotool key --window "$window" Return
    sleep 1
    echo "$binary:"
    "$tool" "$window" rest "$count"
    "$tool" "$window" moving "$count"
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
done
