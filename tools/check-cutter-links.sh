#!/usr/bin/env bash
# Fails when the command-line cutter has anything of the machine linked into it:
# any function or data the machine's library defines (its own, not the templates
# it shares with everyone), and by name the speaker, the console, the keyboard
# handler, the video BIOS and the font.
#   tools/check-cutter-links.sh [BUILD_DIR] [BINARY]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
binary=${2:-"$build/kelmosa-cut"}
machine="$build/libkelmosa_machine.a"
for file in "$binary" "$machine"; do
    [ -f "$file" ] || { echo "check-cutter-links: no $file: build $build first" >&2; exit 2; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelmosa-links-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
own() { awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' | sort -u; }
nm --defined-only "$machine" 2>/dev/null | own >"$scratch/machine"
nm "$binary" | own >"$scratch/binary"
comm -12 "$scratch/machine" "$scratch/binary" >"$scratch/found"
# the names by themselves, demangled, whatever their kind
nm -C "$binary" | sed -E 's/^[0-9a-f ]+ [A-Za-z] //; s/\(.*//' |
    grep -xE 'tone_on|read_word|system_keyboard_handler|set_video_mode|font8x8' >>"$scratch/found" || true
if [ -s "$scratch/found" ]; then
    # the names above first, then the others, demangled
    sort -u "$scratch/found" | c++filt | sed -E 's/\(.*//' | sort -u >"$scratch/names"
    named=$(grep -xE 'tone_on|read_word|system_keyboard_handler|set_video_mode|font8x8' "$scratch/names" || true)
    others=$(grep -vxE 'tone_on|read_word|system_keyboard_handler|set_video_mode|font8x8' "$scratch/names" | head -5 || true)
    echo "$(basename "$binary") links the machine ($(wc -l <"$scratch/names") names):" $named $others
    exit 1
fi
echo "$(basename "$binary") links nothing of the machine"
