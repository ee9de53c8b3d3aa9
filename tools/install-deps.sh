#!/usr/bin/env bash
# Installs, with apt-get, whatever KELMOSA's build and tests need that this Debian
# machine lacks. Uses sudo when not run as root.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libpng-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsdl2-image-dev
  xvfb xdotool x11-utils xauth python3 imagemagick
  clang libclang-rt-dev
  scdoc lintian desktop-file-utils appstream dpkg-dev fakeroot file
)
if [ "${1:-}" = "--run-only" ]; then
  packages=(g++ cmake ninja-build pkg-config libsdl2-dev libpng-dev libcli11-dev libgtest-dev libbenchmark-dev libsdl2-image-dev scdoc)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
