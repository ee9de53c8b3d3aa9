#!/usr/bin/env bash
# The real binary in a real X window (Xvfb), driven by real X key events: it runs
# through the title and point mode to its end with the farewell banner, F12 saves a
# shot, and closing the window ends it at once and cleanly.
#
# usage: bash window_test.sh KELMOSA_BINARY RUN_DIR
set -uo pipefail

binary=$(realpath "${1:?usage: window_test.sh KELMOSA_BINARY RUN_DIR}")
run_dir=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=support/xvfb_session.sh
source "$here/support/xvfb_session.sh"
start_xvfb

# WM_DELETE_WINDOW, as a window manager sends when the user closes a window.
close_window() {
    python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
window = int(sys.argv[1])
event = ClientMessage()
event.type = 33  # ClientMessage
event.window = window
event.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
event.format = 32
event.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, window, 0, 0, ctypes.byref(event))
x.XFlush(d)
x.XCloseDisplay(d)
PY
}

# ---- A whole run: Enter ends the title, Alt+X ends point mode. ----
# The host's own choice of drawing: Xvfb offers GL no GPU, so no GL is loaded.
dir1="$scratch/run"
start_program "$dir1"
window=$(find_window)
if [ -z "$window" ]; then
    running && fail "no window titled KELMOSA appeared"
else
    xdotool key --window "$window" F12 2>/dev/null
    xdotool key --window "$window" Return 2>/dev/null
    # The title looks at keys once a cycle; then point mode needs Alt and X held.
    for _ in $(seq 20); do
        running || break
        sleep 1
        xdotool keydown --window "$window" alt x 2>/dev/null
        sleep 0.3
        xdotool keyup --window "$window" x alt 2>/dev/null
    done
fi
wait_end 30
[ "$status" = 0 ] || fail "the run ended with status $status: $(cat "$dir1/.stderr")"
grep -q "Thanks for using!!" "$dir1/.stdout" || fail "no farewell banner on stdout: $(cat "$dir1/.stdout")"
if [ -n "$window" ]; then
    if [ -f "$dir1/kelmosa-001.png" ]; then
        python3 - "$dir1/kelmosa-001.png" <<'PY' || fail "kelmosa-001.png is not a 320x200 8-bit indexed PNG"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
assert (width, height, depth, colour) == (320, 200, 8, 3), (width, height, depth, colour)
PY
    else
        fail "F12 saved no kelmosa-001.png"
    fi
fi

# ---- Closing the window ends the program at once, with status 0. ----
# Title files that are FIFOs fail to open at once, so they cannot hold it up.
dir2="$scratch/close"
mkdir -p "$dir2"
[ -d "$run_dir" ] && cp -r "$run_dir"/. "$dir2"/
rm -f "$dir2/kelmosa.vek" "$dir2/dog1.spr" && mkfifo "$dir2/kelmosa.vek" "$dir2/dog1.spr"
run_dir="" start_program "$dir2" SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0  # copied above
window=$(find_window)
if [ -z "$window" ]; then
    fail "no window titled KELMOSA appeared for the close test"
else
    sleep 0.5
    started=$(date +%s%N)
    close_window "$window" || fail "could not send WM_DELETE_WINDOW"
    wait_end 5
    took_ms=$(( ($(date +%s%N) - started) / 1000000 ))
    [ "$status" = 0 ] || fail "closing the window ended the program with status $status: $(cat "$dir2/.stderr")"
    [ "$took_ms" -lt 2000 ] || fail "closing the window took $took_ms ms"
    echo "closing the window ended the program in $took_ms ms"
fi

finish "window test passed"
