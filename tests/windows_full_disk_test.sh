#!/usr/bin/env bash
# The Windows file layer's saves on a drive with little room. A file system of 64 KiB,
# mounted in a mount namespace of the test's own, is reached through Wine's Z: drive;
# a Wine server of its own (its own TMPDIR) is started in that namespace, so that the
# files it opens are the ones on the small file system.
#   windows_full_disk_test.sh WINDOWS_FILE_TESTS_EXE
# Exits 77 (skipped) where no file system can be mounted (not root, no unshare).
set -u
exe=$1
wine=${KELMOSA_WINE:-/usr/lib/wine/wine64}
server=$(dirname "$wine")/wineserver
if [ "$(id -u)" -ne 0 ] || ! command -v unshare > /dev/null; then
  echo "needs root and unshare to mount a small file system"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/small" "$work/tmp"
unshare -m --propagation private bash -c '
  work=$1 server=$2 wine=$3 exe=$4
  mount -t tmpfs -o size=64k tmpfs "$work/small" || exit 77
  export TMPDIR=$work/tmp WINEDEBUG=-all
  "$server" -p > /dev/null 2>&1 < /dev/null
  # the first program starts the services, which keep the output they were given open
  "$wine" "$exe" --gtest_list_tests > /dev/null 2>&1 < /dev/null
  KELMOSA_SMALL_DRIVE="Z:${work//\//\\}\\small" "$wine" "$exe" --gtest_filter="*WithoutRoom*" \
    > "$work/out.txt" 2>&1 < /dev/null
  status=$?
  "$server" -k
  cat "$work/out.txt"
  # a case skipped for want of the drive is a failure here
  [ "$status" -ne 0 ] || grep -q "^\[  PASSED  \] 1 test" "$work/out.txt" || status=1
  exit "$status"
' _ "$work" "$server" "$wine" "$exe"
