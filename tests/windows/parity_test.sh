#!/usr/bin/env bash
# Every run of the binary in the end-to-end tests is run again by the Windows build
# under Wine, and its status, output, trace and files must match byte for byte.
# Arguments: the test binary, the Windows build's folder.
set -euo pipefail
tests="$1"
build="$(cd "$2" 2>/dev/null && pwd || true)"
if [ ! -f "$build/kelmosa.exe" ]; then
  echo "no Windows build at $2 (tools/windows.sh --build-only makes it): skipped"
  exit 77
fi
top="$(cd "$(dirname "$0")/../.." && pwd)"
export WINEPREFIX="$build/wine"
# one Wine server for the whole run, gone at the end
/usr/lib/wine/wineserver -p 2> /dev/null || true  # one already running serves as well
trap '/usr/lib/wine/wineserver -k 2> /dev/null || true' EXIT
# Wine's services, started by the first program, keep its output open: started on
# nothing here, they hold up no run's pipe
"$top/tools/wine-run.sh" wineboot --init < /dev/null > /dev/null 2>&1
KELMOSA_TWIN="$top/tools/wine-run.sh $build/kelmosa.exe" "$tests" --gtest_brief=1
