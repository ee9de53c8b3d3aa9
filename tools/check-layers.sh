#!/usr/bin/env bash
# Fails when a layer of the README's "Layout" can include what it must not, naming
# the library, the header and the rule.
#   tools/check-layers.sh [BUILD_DIR] [SOURCE_ROOT] [PROBE_LIST]
# Each library's include path holds only the folders and headers it may use (see
# kelmosa_headers in CMakeLists.txt), so an include across a layer finds no file.
# This builds the probes of tools/layers.cmake (BUILD_DIR/layer_probes.txt): each
# header a library must reach has to compile with its include path, and each header
# it must never reach has to be not found. Then it reads the sources for what no
# include path can hold back: SDL outside the hosts, and names that climb with "..".
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
source_root=${2:-"$root"}
manifest=${3:-"$build/layer_probes.txt"}
[ -f "$manifest" ] || { echo "check-layers: no $manifest: configure $build first" >&2; exit 2; }

broken=0
while IFS='|' read -r probe kind library header; do
    [ -n "$probe" ] || continue
    if output=$(cmake --build "$build" --target "$probe" 2>&1); then
        [ "$kind" = reaches ] && continue
        echo "$library: includes $header: the layers forbid it"
    else
        if [ "$kind" = never ] && grep -q "$header" <<<"$output" &&
            grep -qE 'No such file|file not found' <<<"$output"; then
            continue
        fi
        if [ "$kind" = reaches ]; then
            echo "$library: cannot include its own $header"
        else
            echo "$library: the probe of $header failed for another reason:"
        fi
        grep -E 'error' <<<"$output" | head -3
    fi
    broken=1
done <"$manifest"

# SDL only in the hosts that open windows; no quoted name climbs out of its folder.
cd "$source_root"
while IFS=: read -r file number line; do
    case "$file" in platform/window/* | platform/web/*) [[ $line == *'"'* ]] || continue ;; esac
    echo "$file:$number: $line: SDL belongs to the window host, and no include climbs with \"..\""
    broken=1
done < <(grep -rnE --include='*.cpp' --include='*.h' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*(<SDL|"[^"]*\.\./)' \
    app gfx input formats platform cut assets 2>/dev/null)

exit $broken
