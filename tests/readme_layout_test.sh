#!/usr/bin/env bash
# The README's Layout section names every folder of the tree that holds code, each
# of platform/'s included, and every folder it names is there.
#   bash readme_layout_test.sh   (its arguments, the binary and the run folder, unused)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
layout=$(awk '/^## Layout/ { on = 1; next } /^## / { on = 0 } on' "$top/README.md")
[ -n "$layout" ] || { echo "FAIL: the README has no Layout section"; exit 1; }
named=$(grep -oE '`[a-z_]+(/[a-z_]+)*/`' <<<"$layout" | tr -d '`' | sort -u)
failures=0
for folder in $named; do
    [ -d "$top/$folder" ] || { echo "FAIL: the Layout names $folder, which is not there"; failures=1; }
done
cd "$top"
for folder in */ platform/*/ formats/*/; do
    case "$folder" in build*/ | docs/ | packaging/ | LICENSE/) continue ;; esac
    ls "$folder" | grep -qE '\.(cpp|h|cmake|sh|py|js|html)$' || continue
    grep -qxF "$folder" <<<"$named" || { echo "FAIL: the Layout does not name $folder"; failures=1; }
done
[ "$failures" -eq 0 ] && echo "the Layout names every folder of code, and only those there"
exit "$failures"
