# Shared by the window tests: a private Xvfb display, the program started in a
# folder of its own with the run folder's art, and waiting for its window and its end.
# Source it after setting $binary and $run_dir; it sets $scratch and cleans up on exit.

for tool in Xvfb xdotool xdpyinfo python3 timeout; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelmosa-window-XXXXXX")
xvfb_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A display of its own at 1280x800 in 24-bit colour. Xvfb picks a free number itself
# and tells it on fd 3, so tests starting displays at the same time never collide.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$scratch/display" ] && break
        sleep 0.1
    done
    local display
    display=":$(head -1 "$scratch/display" 2>/dev/null)"
    [ "$display" != ":" ] || { echo "FAIL: Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }
    export DISPLAY=$display
    for _ in $(seq 100); do
        xdpyinfo >/dev/null 2>&1 && return
        sleep 0.1
    done
    echo "FAIL: Xvfb did not answer on $display"
    exit 1
}

# start_program DIR [VAR=value ...] -- [kelmosa arguments ...]
start_program() {
    local dir=$1
    shift
    local settings=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do settings+=("$1"); shift; done
    [ "${1:-}" = "--" ] && shift
    mkdir -p "$dir"
    program_dir=$dir
    [ -d "$run_dir" ] && cp -r "$run_dir"/. "$dir"/ 2>/dev/null
    (cd "$dir" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        KELMOSA_DATA_FOLDERS="$scratch/no-data" "${settings[@]}" timeout 90 "$binary" "$@" \
        >"$dir/.stdout" 2>"$dir/.stderr") &
    program_pid=$!
}

running() { kill -0 "$program_pid" 2>/dev/null; }

# wait_for WHAT COMMAND...: until COMMAND succeeds, for at most 10 s, while the
# program runs. A wait that gives up fails the test and ends it.
wait_for() {
    local what=$1
    shift
    local deadline=$((SECONDS + 10))
    until "$@"; do
        if [ "$SECONDS" -ge "$deadline" ] || ! running; then
            fail "gave up waiting for $what: $(cat "$program_dir/.stderr" 2>/dev/null)"
            finish ""
        fi
        sleep 0.05
    done
}

key() { xdotool key --window "$window" "$@"; }

# The program's window, or nothing once the program has ended.
find_window() {
    local w=""
    local deadline=$((SECONDS + 20))
    while [ "$SECONDS" -lt "$deadline" ]; do
        w=$(timeout 1 xdotool search --sync --onlyvisible --name '^KELMOSA' 2>/dev/null | head -1)
        [ -n "$w" ] && { echo "$w"; return; }
        running || return
    done
}

# Waits up to $1 seconds for the program to end; its status in $status.
wait_end() {
    local limit=$1
    local t=0
    while running && [ "$t" -lt $((limit * 10)) ]; do
        sleep 0.1
        t=$((t + 1))
    done
    if running; then
        kill "$program_pid" 2>/dev/null
        wait "$program_pid" 2>/dev/null
        status=timeout
    else
        wait "$program_pid"
        status=$?
    fi
    program_pid=""
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "$1"
}
