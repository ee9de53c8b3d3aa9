#!/usr/bin/env bash
# Builds the .deb and holds it to Debian's and the desktop's validators: its listed
# contents, lintian with no errors, desktop-file-validate, appstreamcli and man.
#
# usage: bash tests/package_check.sh
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# The maintainer comes from the environment, as for Debian's own tools.
maintainer="KELMOSA package check <package-check@kelmosa.invalid>"
deb=$(DEBFULLNAME="KELMOSA package check" DEBEMAIL="package-check@kelmosa.invalid" bash "$top/tools/package.sh" | tail -n 1)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package_check: $*" >&2; exit 1; }

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$scratch/contents"
expected=(
  /usr/bin/kelmosa
  /usr/share/kelmosa/kelmosa.vek
  /usr/share/kelmosa/{dog1,dog2,wal,press,hungry,made,zzz}.spr
  /usr/share/kelmosa/sheet.pcx /usr/share/kelmosa/yard.pcx
  /usr/share/applications/org.kelmosa.Kelmosa.desktop
  /usr/share/metainfo/org.kelmosa.Kelmosa.metainfo.xml
  /usr/share/icons/hicolor/{48x48,128x128,256x256}/apps/org.kelmosa.Kelmosa.png
  /usr/share/man/man1/kelmosa.1.gz
  /usr/share/doc/kelmosa/copyright /usr/share/doc/kelmosa/changelog.gz
)
grep -qx /usr/bin/kelmosa-cut "$scratch/contents" || [ ! -d "$top/cut" ] || fail "the package lacks kelmosa-cut"
for source in "$top"/docs/man/*.1.scd; do
  expected+=("/usr/share/man/man1/$(basename "$source" .scd).gz")
done
for f in "${expected[@]}"; do
  grep -qx "$f" "$scratch/contents" || fail "the package lacks $f"
done
! grep -v '^/usr/' "$scratch/contents" | grep -q . || fail "files outside /usr: $(grep -v '^/usr/' "$scratch/contents")"

dpkg-deb -x "$deb" "$scratch/root"
root="$scratch/root"
for program in "$root"/usr/bin/*; do
  file -b "$program" | grep -q ', stripped' || fail "$program is not stripped"
done
# Unpacked anywhere, the packaged program finds its data beside itself.
mkdir "$scratch/empty"
printf 'wait 2000\nshot title.png\ntap Esc\nwait 3500\ndown Alt\ndown X\nwait 100\nup X\nup Alt\n' > "$scratch/script"
(cd "$scratch/empty" && env -u KELMOSA_DATA XDG_DATA_HOME="$scratch/none" XDG_DATA_DIRS="$scratch/none" \
  "$root/usr/bin/kelmosa" --headless --script "$scratch/script" > /dev/null) || fail "the packaged kelmosa failed"
cmp "$scratch/empty/title.png" "$(dirname "$deb")/packaging/title.png" || fail "the unpacked program's title differs"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "no shared-library dependencies filled in"

# The licence, the maintainer given, and no made-up address: without a home page
# set, none is named.
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "the maintainer is $(dpkg-deb -f "$deb" Maintainer)"
zcat "$root/usr/share/doc/kelmosa/changelog.gz" | grep -qF -- "-- $maintainer  " || fail "the changelog is not signed by $maintainer"
# One version, the build's: the package's, the changelog's latest, the metainfo's
# latest release and what both programs print.
version=$(dpkg-deb -f "$deb" Version)
zcat "$root/usr/share/doc/kelmosa/changelog.gz" | head -n 1 | grep -qF "kelmosa ($version) " \
  || fail "the changelog's latest entry is not version $version"
grep -m 1 '<release ' "$root"/usr/share/metainfo/*.metainfo.xml | grep -qF "version=\"$version\"" \
  || fail "the metainfo's latest release is not version $version"
for program in kelmosa kelmosa-cut; do
  [ "$("$root/usr/bin/$program" --version)" = "$program $version" ] || fail "$program --version does not say $version"
done
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "a home page was named: $(dpkg-deb -f "$deb" Homepage)"
placeholders='example\.(org|com|net)|\.example\b'
if dpkg-deb -I "$deb" | grep -Eq "$placeholders" || grep -rElq "$placeholders" "$root"; then
  fail "a placeholder address is shipped"
fi
grep -qx 'License: Expat' "$root/usr/share/doc/kelmosa/copyright" || fail "the copyright file names no MIT (Expat) licence"
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
grep -q '<project_license>MIT</project_license>' "${metainfo[@]}" || fail "the metainfo names no MIT licence"

desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "${metainfo[@]}" > "$scratch/appstream" \
  || { cat "$scratch/appstream"; fail "appstreamcli found errors"; }
# With a home page given, the metainfo names it and its screenshot, and still validates.
cmake -S "$top" -B "$scratch/homepage" -G Ninja -DBUILD_TESTING=OFF -DKELMOSA_HOMEPAGE=https://kelmosa.invalid/ > /dev/null
given="$scratch/homepage/packaging/$(basename "${metainfo[0]}")"
grep -q '<url type="homepage">https://kelmosa.invalid</url>' "$given" || fail "the home page given is not in the metainfo"
grep -q '>https://kelmosa.invalid/screenshots/title.png</image>' "$given" || fail "the screenshot is not under the home page"
appstreamcli validate --no-net "$given" > "$scratch/appstream" \
  || { cat "$scratch/appstream"; fail "appstreamcli found errors with a home page"; }
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(man --warnings -l "$page" 2>&1 > /dev/null)
  [ -z "$warnings" ] || fail "man warns about $(basename "$page"): $warnings"
done
# Errors fail the run; warnings and the rest are shown.
status=0
lintian --fail-on error --tag-display-limit 0 "$deb" > "$scratch/lintian" 2>&1 || status=$?
grep -v '^running with root privileges' "$scratch/lintian" || true
[ "$status" -eq 0 ] || fail "lintian found errors"
echo "package_check: ok, $(basename "$deb")"
