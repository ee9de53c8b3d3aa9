#!/usr/bin/env bash
# Builds the readers' libFuzzer targets (PCX, sprite, the picture readers and the
# browser's own PNG and GIF decoders, the PCX the program is handed of a picture, kelmosa-cut's
# PCX and atlas data) with clang (the fuzz preset, in build-fuzz) and runs each for a
# while on a copy of its seed corpus.
# Fails on any crash, leaving the input that caused it in the build folder's
# fuzz-artifacts.
#   tests/fuzz/run_fuzzers.sh [seconds per fuzzer, default 60]
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-fuzz

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT

# One fuzzer's run; its lines go to its own report, printed when all are done.
fuzz() {
  local reader=$1 corpus log quiet=()
  # the cutter warns of doubtful PCX files on standard error at every run
  [ "$reader" = cut_pcx ] && quiet=(-close_fd_mask=2)
  corpus=$(mktemp -d)
  log=$(mktemp)
  cp "$root/tests/fuzz/corpus/$reader/"* "$corpus/"
  # -max_len: a whole 320x200 picture is about 64 KB, and inputs must grow past the
  # reader's 16 KiB input chunk
  if "$build/tests/fuzz/${reader}_fuzz" -max_total_time="$seconds" -max_len=100000 -timeout=10 "${quiet[@]}" \
      -artifact_prefix="$artifacts/$reader-" "$corpus" >"$log" 2>&1; then
    runs=$(grep -Eo 'Done [0-9]+ runs' "$log" | tail -n 1 || true)
    echo "${reader}_fuzz: ${runs:-no run count} in $seconds s"
    [ -n "$runs" ] || touch "$reports/failed"
  else
    echo "${reader}_fuzz: FAILED"
    tail -n 40 "$log"
    touch "$reports/failed"
  fi
  rm -rf "$corpus" "$log"
}

# The fuzzers run side by side, one a core left over after the first, so that CI's
# wait grows with the number of readers only on a small machine.
at_once=$(( $(nproc) > 2 ? $(nproc) - 1 : 1 ))
for reader in pcx sprite png png_decode gif gif_decode bmp ilbm tga picture_pcx cut_pcx atlas_json; do
  while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do wait -n || true; done
  fuzz "$reader" >"$reports/$reader.txt" 2>&1 &
done
wait
cat "$reports"/*.txt
[ ! -e "$reports/failed" ]
