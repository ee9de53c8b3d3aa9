#!/usr/bin/env bash
# Fails when an #include crosses the layers the README's "Layout" describes, naming
# the file, the line and the rule.
#   tools/check-layers.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"

broken=0

# check_files RULE ALLOWED SDL FILE...: every quoted include of each file must
# match the extended regex ALLOWED; SDL is "sdl" where SDL's headers may be included.
# A quoted name without a folder is taken as beside the file.
check_files() {
    local rule=$1 allowed=$2 sdl=$3
    shift 3
    [ $# -gt 0 ] || return 0
    local file number kind name
    while IFS=: read -r file number kind name; do
        if [ "$kind" = '"' ]; then
            [[ $name == */* ]] || name="${file%/*}/$name"
            [[ $name =~ $allowed ]] && continue
        else
            [[ $name != SDL* || $sdl == sdl ]] && continue
        fi
        echo "$file:$number: includes $name: $rule"
        broken=1
    done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include' "$@" |
        sed -nE 's/^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"].*/\1:\2:\3:\4/p')
}

sources() { find "$@" -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort; }

# The PNG writer, a codec over bytes: its own folder only.
mapfile -t files < <(sources formats/png)
check_files "the PNG writer includes only its own folder" '^formats/png/' no "${files[@]}"

# The program: its own folders, and of the platform only services.h.
mapfile -t files < <(sources app gfx input formats)
check_files "the program includes only platform/services.h of the platform, and nothing of SDL" \
    '^(app|gfx|input|formats)/|^platform/services\.h$' no "${files[@]}"

# The machine: the platform's shared headers and its own folder.
mapfile -t files < <(sources platform/machine)
check_files "the machine includes nothing of the program, of a host or of SDL" \
    '^platform/[^/]+\.h$|^platform/machine/' no "${files[@]}"

# Each host: the platform's shared headers and its own folder, SDL if it likes.
for host in platform/*/; do
    host=${host%/}
    [ "$host" = platform/machine ] && continue
    mapfile -t files < <(sources "$host" | grep -v '_main\.cpp$')
    check_files "a host includes only the platform's shared headers and its own folder" \
        "^platform/[^/]+\\.h\$|^$host/" sdl "${files[@]}"
done

# The platform's shared files: the hosts' choice and the entry into the program.
mapfile -t files < <(find platform -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) ! -name host_main.cpp | sort)
check_files "the platform's shared files include nothing of the program or of SDL, but the PNG writer" \
    '^platform/|^formats/png/png_write\.h$' no "${files[@]}"
# The entry points: the command line's, and a host's own (platform/web/web_main.cpp).
mapfile -t files < <(find platform -maxdepth 2 -type f -name '*_main.cpp' | sort)
check_files "the entry point reaches the program only through app/lifecycle.h" \
    '^platform/|^app/lifecycle\.h$' no "${files[@]}"

# The command-line cutter: the readers and writers, and the platform's careful file
# opening and replacing (platform/file_*.h), which need no machine.
mapfile -t files < <(sources cut)
check_files "the cutter includes the formats, the art's writers and platform/file_*.h, not the machine" \
    '^(cut|formats|assets)/|^gfx/frame\.h$|^platform/file_[a-z_]+\.h$' no "${files[@]}"

exit $broken
