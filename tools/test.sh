#!/usr/bin/env bash
# Builds KELMOSA and runs every test: unit, end-to-end through the headless host,
# and the window host under Xvfb.
#   tools/test.sh [PRESET] [cmake options...]
# PRESET is one of CMakePresets.json's: default (in build/) or sanitize. It prints
# the stages, the output of the tests that failed and ctest's summary; the whole
# log goes to test.log in the build folder, and the results, as JUnit XML, to
# test-results.xml beside it (or to the file KELMOSA_TEST_RESULTS names).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
preset=default
case "${1:-}" in "" | -*) ;; *) preset=$1; shift ;; esac
bash "$top/tools/install-deps.sh" test
cd "$top"
if [ "$preset" = sanitize ]; then
    # what the sanitizers stop on, and the leaks of system libraries they may pass
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$top/tests/lsan.supp:print_suppressions=0}"
fi

# Until the configure step names the build folder, the log waits in /tmp.
log=$(mktemp /tmp/kelmosa-test.XXXXXX)
failed() {
    echo "$1 failed; the whole log: $log" >&2
    exit 1
}

echo "== configure: preset $preset"
cmake --preset "$preset" "$@" >> "$log" 2>&1 || { tail -n 20 "$log" >&2; failed configure; }
build=$(sed -n 's/^-- Build files have been written to: //p' "$log" | tail -n 1)
[ -d "$build" ] || failed "finding the build folder after configure"
mv "$log" "$build/test.log"
log="$build/test.log"

echo "== build: ${build#"$top"/}/"
if ! cmake --build --preset "$preset" >> "$log" 2>&1; then
    # ninja's own account of each step that failed, and the compiler's words
    sed -n '/^FAILED: /,/^\[[0-9]*\/[0-9]*\] /p' "$log" | head -n 100 >&2
    failed build
fi

echo "== test"
results="${KELMOSA_TEST_RESULTS:-$build/test-results.xml}"
rm -f "$results"  # so that a run that stops early leaves no results of an older one
status=0
ctest --preset "$preset" --output-junit "$results" > "$build/ctest.log" 2>&1 || status=$?
cat "$build/ctest.log" >> "$log"
# The output of each test that failed (ctest prints it under the test's line, up to
# the next test's line), then the summary, without the dots that pad the names.
awk '
    /^ *[0-9]+\/[0-9]+ Test +#/ { showing = ($0 !~ / Passed +[0-9.]+ sec$/) }
    /^ *Start +[0-9]+: / { showing = 0 }
    /% tests passed/ { showing = 0; summary = 1 }
    showing || summary
' "$build/ctest.log" | sed -E 's/ \.{3,}/ /; s/^([^ ].*) \.{3,}$/\1/'
rm -f "$build/ctest.log"
echo "the whole log: $log"
exit "$status"
