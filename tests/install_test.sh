#!/usr/bin/env bash
# An installed KELMOSA started from an empty folder: it finds its title and samples
# in the prefix it was installed to, and writes only where it was started.
#
# usage: bash install_test.sh KELMOSA_BINARY RUN_DIR   (the binary of a configured build)
set -euo pipefail

binary=$(realpath "${1:?usage: install_test.sh KELMOSA_BINARY RUN_DIR}")
run_dir=$(realpath "${2:?usage: install_test.sh KELMOSA_BINARY RUN_DIR}")
build=$(dirname "$binary")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
data="$prefix/share/kelmosa"
for f in bin/kelmosa share/kelmosa/kelmosa.vek share/kelmosa/dog1.spr share/kelmosa/zzz.spr \
         share/kelmosa/sheet.pcx share/kelmosa/yard.pcx share/applications/org.kelmosa.Kelmosa.desktop \
         share/metainfo/org.kelmosa.Kelmosa.metainfo.xml share/man/man1/kelmosa.1.gz \
         share/icons/hicolor/48x48/apps/org.kelmosa.Kelmosa.png \
         share/icons/hicolor/128x128/apps/org.kelmosa.Kelmosa.png \
         share/icons/hicolor/256x256/apps/org.kelmosa.Kelmosa.png; do
    [ -e "$prefix/$f" ] || fail "the install lacks $f"
done

# No other data folder may answer: only the prefix's own, found from the binary.
run() {  # FOLDER SCRIPT-TEXT [BINARY]
    printf '%s' "$2" > "$scratch/script"
    (cd "$1" && env -u KELMOSA_DATA XDG_DATA_HOME="$scratch/none" XDG_DATA_DIRS="$scratch/none" \
        "${3:-$prefix/bin/kelmosa}" --headless --script "$scratch/script" --trace "$scratch/trace" > /dev/null) \
        || fail "kelmosa exited $? in $1"
}
title='wait 2000
shot title.png
tap Esc
wait 3500
'
load='tap L
wait 100
type sheet.pcx\n
wait 100
shot loaded.png
'
# A 20x20 box from where the cursor starts, saved under the dog's own name.
save='tap Space
wait 3 frames
down Right
down Down
wait 19 frames
up Right
up Down
wait 3 frames
tap Space
wait 3 frames
down S
wait 100
up S
type dog1.spr\n
wait 1000
down Esc
wait 100
up Esc
wait 100
'
quit='down Alt
down X
wait 100
up X
up Alt
'

# The reference: the build's own binary in its run folder, reading nothing new there.
ref="$scratch/ref"
mkdir "$ref"
printf '%s' "${title//shot /shot $ref/}${load//shot /shot $ref/}$quit" > "$scratch/ref-script"
(cd "$run_dir" && "$binary" --headless --script "$scratch/ref-script" > /dev/null) \
    || fail "the build's kelmosa failed in $run_dir"

empty="$scratch/empty"
mkdir "$empty"
run "$empty" "$title$load$save$quit"
cmp "$empty/title.png" "$ref/title.png" || fail "the installed title differs from the run folder's (a save there under a title name changes it)"
grep -q ' open sheet.pcx ok$' "$scratch/trace" || fail "L could not read sheet.pcx from the data folder"
cmp "$empty/loaded.png" "$ref/loaded.png" || fail "the sample loaded differs from the run folder's"
[ -s "$empty/dog1.spr" ] || fail "the save did not land in the folder KELMOSA started in"
cmp "$data/dog1.spr" "$build/data/dog1.spr" || fail "the save changed the installed dog1.spr"
[ "$(ls "$empty" | sort | tr '\n' ' ')" = "dog1.spr loaded.png title.png " ] || fail "stray files: $(ls "$empty")"

# The next start shows the saved dog in the title, not the installed one.
mv "$empty/title.png" "$scratch/first-title.png"
run "$empty" "$title$quit"
! cmp -s "$empty/title.png" "$scratch/first-title.png" || fail "the saved dog1.spr did not show in the title"
echo "install_test: ok"
