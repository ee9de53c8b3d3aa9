#!/usr/bin/env bash
# Builds KELMOSA for 64-bit Windows with Debian's MinGW-w64 into build-windows/, runs
# its tests under Wine, and makes the ZIP and the installer.
#   --build-only  build the programs, then stop
#   --no-tests    build and package, without the tests
# The tests run after the packaging, so that the installer is tried too.
# SDL2, libpng, giflib and GoogleTest are built once, from Debian's own source
# packages, into build-windows/deps/, and kept from one build to the next.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build-windows"
deps="$build/deps"
tests=1
package=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) tests=0; package=0; shift ;;
    --no-tests) tests=0; shift ;;
    *) echo "usage: tools/windows.sh [--build-only] [--no-tests]" >&2; exit 2 ;;
  esac
done

bash "$top/tools/install-deps.sh" windows
triple=x86_64-w64-mingw32
toolchain="$top/cmake/mingw-w64-x86_64.cmake"
jobs="${KELMOSA_JOBS:-6}"

# Debian's source packages through an apt state of our own: the system's sources
# name binary packages only, and are left as they are.
fetch_sources() {
  local state="$build/deps-src/apt"
  mkdir -p "$state/lists/partial" "$state/sources"
  local uri suite
  uri=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
  suite=$(sed -n 's/^Suites: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1 | cut -d' ' -f1)
  [ -n "$uri" ] || uri=http://deb.debian.org/debian
  [ -n "$suite" ] || suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  cat > "$state/sources/debian-src.sources" <<SOURCES
Types: deb-src
URIs: $uri
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  local apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$state/sources"
             -o "Dir::State::Lists=$state/lists" -o APT::Sandbox::User=root)
  "${apt[@]}" update > "$state/update.log" 2>&1 || { cat "$state/update.log" >&2; exit 1; }
  # apt checks each file against the signed index before unpacking it
  (cd "$build/deps-src" && "${apt[@]}" source libsdl2 libpng1.6 giflib > "$state/source.log" 2>&1) ||
    { cat "$state/source.log" >&2; exit 1; }
}

# One library of the prefix, configured with CMake for Windows, built and installed.
build_library() {
  local name=$1 source=$2
  shift 2
  cmake -S "$source" -B "$build/deps-src/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DKELMOSA_WINDOWS_PREFIX="$deps" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" "$@" \
    > "$build/deps-src/$name.log" 2>&1 &&
    cmake --build "$build/deps-src/build-$name" -j "$jobs" >> "$build/deps-src/$name.log" 2>&1 &&
    cmake --install "$build/deps-src/build-$name" >> "$build/deps-src/$name.log" 2>&1 ||
    { tail -n 30 "$build/deps-src/$name.log" >&2; echo "building $name for Windows failed" >&2; exit 1; }
}

# giflib's library is a few C files and a header, built as its Makefile builds them.
build_giflib() {
  local source=$1 objects="$build/deps-src/build-gif"
  mkdir -p "$objects"
  for file in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray; do
    "$triple-gcc-posix" -O2 -c "$source/$file.c" -o "$objects/$file.o" ||
      { echo "building giflib for Windows failed" >&2; exit 1; }
  done
  "$triple-ar" rcs "$deps/lib/libgif.a" "$objects"/*.o
  cp "$source/gif_lib.h" "$deps/include/"
}

# What the prefix holds; a prefix built for another list is built again.
deps_list="libsdl2 libpng1.6 giflib googletest cli11"
if [ "$(cat "$deps/done" 2>/dev/null)" != "$deps_list" ]; then
  deps_start=$SECONDS
  rm -rf "$deps" "$build/deps-src"
  mkdir -p "$build/deps-src"
  echo "== SDL2, libpng, giflib and GoogleTest for Windows, from Debian's sources (once)"
  fetch_sources
  sdl=$(find "$build/deps-src" -maxdepth 1 -type d -name 'libsdl2-2*' | head -n 1)
  png=$(find "$build/deps-src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
  gif=$(find "$build/deps-src" -maxdepth 1 -type d -name 'giflib-5*' | head -n 1)
  [ -n "$sdl" ] && [ -n "$png" ] && [ -n "$gif" ] || { echo "a source package did not unpack" >&2; exit 1; }
  build_library sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=OFF
  build_library png "$png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="/usr/$triple/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$triple/include" -DSKIP_INSTALL_PROGRAMS=ON
  build_giflib "$gif"
  # CLI11 is headers alone: Debian's are the same for every target
  cp -r /usr/include/CLI "$deps/include/"
  mkdir -p "$deps/share/cmake"
  cp -r /usr/share/cmake/CLI11 "$deps/share/cmake/"
  # GoogleTest, for the tests' Windows binary, from the source Debian ships
  build_library gtest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
  rm -rf "$build/deps-src/build-"*
  echo "$deps_list" > "$deps/done"
  echo "took $((SECONDS - deps_start)) s"
fi

# Wine's own prefix in the build folder, and its server kept up for the whole run:
# every program of the build and the tests starts in one, and each start without a
# running server costs seconds.
export WINEPREFIX="$build/wine"
/usr/lib/wine/wineserver -p 2> /dev/null || true  # one already running serves as well
trap '/usr/lib/wine/wineserver -k 2> /dev/null || true' EXIT
# The first program in a prefix starts Wine's services, which keep whatever output
# it was given open: started here on nothing, they hold up no build step's pipe.
"$top/tools/wine-run.sh" wineboot --init < /dev/null > /dev/null 2>&1

echo "== configure: preset windows"
cmake --preset windows > "$build/configure.log" 2>&1 ||
  { tail -n 30 "$build/configure.log" >&2; echo "configure failed; the whole log: $build/configure.log" >&2; exit 1; }
echo "== build: build-windows/"
cmake --build --preset windows -j "$jobs" > "$build/build.log" 2>&1 ||
  { sed -n '/^FAILED: /,/^\[[0-9]*\/[0-9]*\] /p' "$build/build.log" | head -n 100 >&2
    echo "build failed; the whole log: $build/build.log" >&2; exit 1; }

if [ "$package" -eq 1 ]; then
  echo "== package"
  (cd "$build" && cpack > "$build/cpack.log" 2>&1) ||
    { tail -n 30 "$build/cpack.log" >&2; echo "cpack failed; the whole log: $build/cpack.log" >&2; exit 1; }
  ls "$build"/kelmosa-*-windows-x64.zip "$build"/kelmosa-*-windows-x64.exe
fi

if [ "$tests" -eq 1 ]; then
  echo "== test"
  # the results as JUnit XML, for CI's count, as tools/test.sh gives them
  results="${KELMOSA_TEST_RESULTS:-$build/test-results.xml}"
  rm -f "$results"
  status=0
  # Now and then Wine fails to start a program at all (gone in a hundredth of a second,
  # not a word): a test that fails is run once more before it counts as failed.
  ctest --preset windows --repeat until-pass:2 --output-junit "$results" > "$build/ctest.log" 2>&1 || status=$?
  sed -n '/tests passed/,$p' "$build/ctest.log"
  [ "$status" -eq 0 ] || { echo "the whole log: $build/ctest.log" >&2; exit "$status"; }
fi
