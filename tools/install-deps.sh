#!/usr/bin/env bash
# Installs, with apt-get, whatever KELMOSA needs that this Debian machine lacks, for
# one use: run (build and start the program), test (and run every test, the default),
# package (build the .deb and validate it), web (the browser build and the browser
# its page is tested in), bench (the benchmark scripts, with the packer from npm that
# bench/cut_pack.sh measures against, as bench/packer's lockfile pins it), windows (the
# Windows build, Wine to test it in and NSIS for its installer), fixtures (the encoders
# tests/fixtures/pictures/make_fixtures.sh runs) or ci (all of these but bench's npm
# packages, the benchmarks, the fuzzers and the fixtures' encoders). Uses sudo when not
# run as root.
#   tools/install-deps.sh [run|test|package|web|bench|windows|fixtures|ci]
set -euo pipefail

# Every use builds the program, so each needs `run` and its own packages.
run=(g++ cmake ninja-build pkg-config libsdl2-dev libpng-dev libgif-dev libcli11-dev scdoc)
test=(libgtest-dev xvfb xdotool x11-utils xauth python3 imagemagick pngcheck acl attr)
package=(dpkg-dev fakeroot file lintian desktop-file-utils appstream)
# libxtst-dev: bench/key_latency; libdeflate-dev: bench/png_encode; python3-*: bench/cut_batch.sh;
# strace: bench/cut_syscalls.sh
ci=(libbenchmark-dev libxtst-dev libdeflate-dev python3-pil python3-numpy python3-scipy clang libclang-rt-dev strace)
# the browser build (tools/web.sh), and the browser its page is tested in
web=(cmake ninja-build python3 emscripten nodejs chromium)
# the encoders whose pictures are the readers' fixtures, the screen and the hands that
# drive GrafX2's save dialog, and ffmpeg to read its pictures back; only their script
# needs them
fixtures=(imagemagick netpbm python3-pil gimp grafx2 xvfb xdotool ffmpeg default-jdk-headless)
# the benchmark scripts' timer, generators and the node that runs free-tex-packer-cli
bench=(time python3 nodejs)
# the Windows build (tools/windows.sh): MinGW-w64, the build tools and GoogleTest's
# source for what it builds from Debian's sources, Wine and NSIS; dpkg-dev for apt's
# unpacking of those sources
windows=(g++-mingw-w64-x86-64-posix mingw-w64 libz-mingw-w64-dev cmake ninja-build libcli11-dev googletest
  dpkg-dev wine64 nsis)

case "${1:-test}" in
  run) packages=("${run[@]}") ;;
  test) packages=("${run[@]}" "${test[@]}") ;;
  package) packages=("${run[@]}" "${package[@]}") ;;
  ci) packages=("${run[@]}" "${test[@]}" "${package[@]}" "${ci[@]}" "${web[@]}" "${windows[@]}") ;;
  web) packages=("${web[@]}") ;;
  bench) packages=("${run[@]}" "${ci[@]}" "${bench[@]}") ;;
  windows) packages=("${windows[@]}") ;;
  fixtures) packages=("${fixtures[@]}") ;;
  *) echo "usage: install-deps.sh [run|test|package|web|bench|windows|fixtures|ci]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm, for the page test's playwright-core, comes with some builds of nodejs and as
# a package of its own with Debian's
case "${1:-test}" in web | bench | ci) command -v npm > /dev/null || missing+=(npm) ;; esac
# The npm packages of a use, as their lockfile pins them, once the packages above are
# there: the browser tests' (playwright-core, Phaser, PixiJS) and the packer that
# bench/cut_pack.sh measures against.
npm_folder() {
  local folder
  folder="$(cd "$(dirname "$0")/../$1" && pwd)"
  # npm ci empties node_modules first: only when the lockfile is newer than what it made
  if [ ! -f "$folder/node_modules/.package-lock.json" ] || [ "$folder/package-lock.json" -nt "$folder/node_modules/.package-lock.json" ]; then
    (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}
npm_packages() {
  case "${1:-test}" in
    web | ci) npm_folder tests/web ;;
    bench) npm_folder bench/packer ;;
  esac
}

if [ ${#missing[@]} -eq 0 ]; then
  npm_packages "${1:-test}"
  exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
# Another install may hold dpkg's lock: wait for it rather than fail.
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
npm_packages "${1:-test}"
