#!/usr/bin/env bash
# Runs a Windows program of the Windows build under Wine: the build's tools at build
# time, the tests and the programs themselves. Its own Wine prefix in build-windows/,
# with no Mono or Gecko to offer, and no messages of Wine's own.
top="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$top/build-windows/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# the wine wrapper warns on every run that wine32 is missing
exec /usr/lib/wine/wine64 "$@"
