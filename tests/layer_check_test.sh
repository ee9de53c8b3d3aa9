#!/usr/bin/env bash
# tools/check-layers.sh passes the tree as it stands, and fails, naming the file, on
# each kind of include that crosses a layer.
#   bash layer_check_test.sh   (the arguments ctest passes are not used)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
check="$top/tools/check-layers.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelmosa-layers-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

bash "$check" "$top" >"$scratch/out" || { echo "FAIL: the tree breaks a layer:"; cat "$scratch/out"; failures=1; }

# file | include line added to it
cases=(
    "app/cursor.cpp|#include \"platform/machine.h\""
    "gfx/frame.h|#include <SDL.h>"
    "formats/pcx.cpp|#include \"platform/headless/script.h\""
    "platform/machine/vga.cpp|#include \"app/cursor.h\""
    "platform/machine/clock.cpp|#include <SDL.h>"
    "platform/headless/script.cpp|#include \"platform/window/window_keys.h\""
    "platform/window/window_host.cpp|#include \"platform/machine/machine_internal.h\""
    "platform/options.cpp|#include \"gfx/frame.h\""
    "cut/main.cpp|#include \"platform/machine.h\""
)
tree="$scratch/tree"
mkdir -p "$tree"
for part in app gfx input formats platform cut; do
    [ -d "$top/$part" ] && cp -r "$top/$part" "$tree/"
done
for case in "${cases[@]}"; do
    file=${case%%|*}
    line=${case#*|}
    mkdir -p "$tree/$(dirname "$file")"
    [ -f "$tree/$file" ] && cp "$tree/$file" "$scratch/kept"
    echo "$line" >>"$tree/$file"
    if bash "$check" "$tree" >"$scratch/out" 2>&1; then
        echo "FAIL: $file with $line passed the check"
        failures=$((failures + 1))
    elif ! grep -q "^$file:" "$scratch/out"; then
        echo "FAIL: $file with $line failed without naming it: $(cat "$scratch/out")"
        failures=$((failures + 1))
    fi
    # back as it was, for the next case
    if [ -f "$scratch/kept" ]; then mv "$scratch/kept" "$tree/$file"; else rm "$tree/$file"; fi
done

[ "$failures" -eq 0 ] || exit 1
echo "layer check test passed"
