#!/usr/bin/env bash
# tools/check-layers.sh passes the tree as its build stands, and fails, naming the
# library or the file, when a layer's include path holds a header of another layer,
# when it lacks its own, and on SDL outside the hosts or an include that climbs.
#   bash layer_check_test.sh KELMOSA_BINARY   (the build folder is the binary's)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$(dirname "${1:?the kelmosa binary}")" && pwd)
check="$top/tools/check-layers.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelmosa-layers-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

bash "$check" "$build" "$top" >"$scratch/out" 2>&1 ||
    { echo "FAIL: the tree breaks a layer:"; cat "$scratch/out"; failures=1; }

# A probe list that claims the opposite of one probe's truth must fail, naming it.
expect_named() {  # WHAT SOURCE_ROOT PROBE_LIST NAME
    if bash "$check" "$build" "$2" "$3" >"$scratch/out" 2>&1; then
        echo "FAIL: $1 passed the check"
        failures=$((failures + 1))
    elif ! grep -qF "$4" "$scratch/out"; then
        echo "FAIL: $1 failed without naming $4: $(cat "$scratch/out")"
        failures=$((failures + 1))
    fi
}
probes="$build/layer_probes.txt"
for kind in reaches never; do
    line=$(grep -m1 "|$kind|" "$probes")
    IFS='|' read -r probe _ library header <<<"$line"
    other=$([ "$kind" = reaches ] && echo never || echo reaches)
    echo "$probe|$other|$library|$header" >"$scratch/list"
    expect_named "$library claimed to $other $header" "$top" "$scratch/list" "$library: "
done

# What the source scan holds: file | line added to it
cases=(
    "app/cursor.cpp|#include <SDL.h>"
    "platform/headless/script.cpp|#include <SDL2/SDL.h>"
    "platform/window/window_host.cpp|#include \"../machine/machine_internal.h\""
    "cut/main.cpp|#include \"../platform/machine.h\""
)
tree="$scratch/tree"
mkdir -p "$tree"
for part in app gfx input formats platform cut; do cp -r "$top/$part" "$tree/"; done
: >"$scratch/empty"
for case in "${cases[@]}"; do
    file=${case%%|*}
    cp "$tree/$file" "$scratch/kept"
    echo "${case#*|}" >>"$tree/$file"
    expect_named "$file with ${case#*|}" "$tree" "$scratch/empty" "$file:"
    mv "$scratch/kept" "$tree/$file"
done
# ...and SDL in the window host is its own business.
echo '#include <SDL.h>' >>"$tree/platform/window/window_host.cpp"
bash "$check" "$build" "$tree" "$scratch/empty" >"$scratch/out" 2>&1 ||
    { echo "FAIL: SDL in the window host failed the check: $(cat "$scratch/out")"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || exit 1
echo "layer check test passed"
