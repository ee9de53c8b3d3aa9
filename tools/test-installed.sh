#!/usr/bin/env bash
# Installs a KELMOSA .deb, runs the tests of a build again with it installed, and
# removes it: an installed KELMOSA must change nothing any test sees.
#   tools/test-installed.sh DEB [BUILD_DIR] [JUNIT_FILE]
# Run as root or with sudo, on a machine where KELMOSA is not installed already.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
deb=$(realpath "${1:?the .deb to install}")
build=${2:-"$top/build"}
results=${3:-"$build/test-results-installed.xml"}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if dpkg-query -W -f '${Status}' kelmosa 2>/dev/null | grep -q 'ok installed'; then
  echo "test-installed: kelmosa is installed already; it would be removed after" >&2
  exit 2
fi

DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$deb" > /dev/null
trap 'DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 remove -y -qq kelmosa > /dev/null' EXIT
[ -f /usr/share/kelmosa/kelmosa.vek ] || { echo "test-installed: the package put no title art in /usr/share/kelmosa" >&2; exit 1; }
echo "== the tests again, with $(basename "$deb") installed"
ctest --test-dir "$build" -j2 --output-on-failure --output-junit "$results"
