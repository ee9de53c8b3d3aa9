#!/usr/bin/env bash
# Builds KELMOSA's .deb in build-deb/, for /usr, and prints the package's path. The
# maintainer is DEBFULLNAME <DEBEMAIL>, or else git's user.name <user.email>.
# Arguments go to cmake's configure step.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${KELMOSA_PACKAGE_DIR:-$top/build-deb}"
bash "$top/tools/install-deps.sh" package
# Debian's own flags, hardening included, and as Debian builds: warnings do not stop
# the build, since GCC 12 under _FORTIFY_SOURCE warns falsely inside the standard
# library's copies. Installing builds only what installs, not the tests.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -Wno-error" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DKELMOSA_BENCH=OFF "$@" > /dev/null
cmake --build "$build" --target kelmosa_installables
if ! (cd "$build" && cpack -G DEB > cpack.log 2>&1); then
  if grep -q 'requires a maintainer' "$build/cpack.log"; then
    echo "package.sh: no maintainer: set DEBFULLNAME and DEBEMAIL, or git's user.name and user.email" >&2
  else
    cat "$build/cpack.log" >&2
  fi
  exit 1
fi
ls "$build"/kelmosa_*.deb
