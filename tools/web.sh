#!/usr/bin/env bash
# Builds KELMOSA for the browser with Debian's emscripten into build-web/ and serves
# the page on http://127.0.0.1:8080/.
#   --port N      serve on port N instead
#   --build-only  build, then stop
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build-web"
port=8080
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    --build-only) serve=0; shift ;;
    *) echo "usage: tools/web.sh [--port N] [--build-only]" >&2; exit 2 ;;
  esac
done
case "$port" in ''|*[!0-9]*) echo "tools/web.sh: --port takes a number, not '$port'" >&2; exit 2 ;; esac

bash "$top/tools/install-deps.sh" web
export NODE_PATH=/usr/share/nodejs
# Debian's emscripten cache is read-only and frozen; a copy in the build folder may
# be written to, and is kept from one build to the next.
mkdir -p "$build"
if [ ! -d "$build/emscripten-cache" ]; then
  cp -r /usr/share/emscripten/cache "$build/emscripten-cache.partial"
  mv "$build/emscripten-cache.partial" "$build/emscripten-cache"
fi
export EM_CACHE="$build/emscripten-cache" EM_FROZEN_CACHE=
cd "$top"
cmake --preset web -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" > /dev/null
cmake --build --preset web

[ "$serve" -eq 1 ] || exit 0
echo "KELMOSA: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
cd "$build/page" && exec python3 -m http.server --bind 127.0.0.1 "$port"
