#!/usr/bin/env bash
# Every run of the binary in the end-to-end tests is run again by the WebAssembly
# build under Node, and its status, output, trace and files must match byte for byte.
# Arguments: the test binary, the web build's folder.
set -euo pipefail
tests="$1"
node_build="$(cd "$2" 2>/dev/null && pwd || true)/kelmosa-node.js"
if [ ! -f "$node_build" ]; then
  echo "no web build at $2 (tools/web.sh --build-only makes it): skipped"
  exit 77
fi
KELMOSA_TWIN="$(command -v node) $node_build" "$tests" --gtest_brief=1
