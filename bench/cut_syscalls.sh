#!/usr/bin/env bash
# System calls kelmosa-cut makes for each output file, counted with strace -c: a grid
# of a 1024x1024 PNG into its 4,096 16x16 tiles, less the same grid into one tile,
# over 4,095. Three rows: new names in a fresh folder, the same names again (each
# output replacing a file), and new names with --sync. Run on a tmpfs when there is
# one, so that only the calls are seen, not the disk.
#
# usage: bash bench/cut_syscalls.sh KELMOSA_CUT...
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: cut_syscalls.sh KELMOSA_CUT..." >&2; exit 2; }
command -v strace > /dev/null || { echo "needs strace (tools/install-deps.sh ci)" >&2; exit 2; }
cutters=()
for c in "$@"; do cutters+=("$(cd "$(dirname "$c")" && pwd)/$(basename "$c")"); done

# shellcheck source=work_folder.sh
. "$(cd "$(dirname "$0")" && pwd)/work_folder.sh"
work_folder cut-syscalls

python3 - "$work/sheet.png" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
rows = b"".join(b"\0" + bytes(((x * 7 + y * 13) >> 4) & 0xFF for x in range(1024)) for y in range(1024))
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1024, 1024, 8, 3, 0, 0, 0))
            + chunk(b"PLTE", bytes(range(256)) * 3) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
PY

# "name calls" for each system call of one run
counts() {
  local out=$1
  shift
  (cd "$work" && strace -f -c -o "$out" "$@" > /dev/null)
  awk '$1 ~ /^[0-9.]+$/ && NF >= 5 && $NF != "total" { print $NF, $4 }' "$out"
}

# per output: the calls of 4,096 outputs less those of one, over 4,095
per_file() {
  local many=$1 one=$2
  join -a 1 -e 0 -o 0,1.2,2.2 <(sort "$many") <(sort "$one") |
    awk '{ d = ($2 - $3) / 4095; if (d >= 0.05) { printf "  %-12s %5.2f\n", $1, d; total += d } }
         END { printf "  %-12s %5.2f\n", "all", total }'
}

for cutter in "${cutters[@]}"; do
  echo "== $cutter"
  for row in new replacing sync; do
    sync=()
    [ "$row" = sync ] && sync=(--sync)
    rm -rf "$work/t" "$work/o"
    if [ "$row" = replacing ]; then
      "$cutter" grid "$work/sheet.png" --cell 16x16 -o "$work/t/{i}.spr"
      "$cutter" grid "$work/sheet.png" --cell 1024x1024 -o "$work/o/{i}.spr"
    fi
    counts "$work/strace-many" "$cutter" "${sync[@]}" grid sheet.png --cell 16x16 -o 't/{i}.spr' > "$work/many"
    counts "$work/strace-one" "$cutter" "${sync[@]}" grid sheet.png --cell 1024x1024 -o 'o/{i}.spr' > "$work/one"
    echo "$row: calls per output"
    per_file "$work/many" "$work/one"
  done
done
