#!/usr/bin/env bash
# The Windows packages. The ZIP holds the programs, their data, the README and the
# licence in a folder of its own, and the programs need no DLL but Windows' own.
# The installer, under Wine in a Wine prefix of the test's own, installs silently
# (without touching PATH, as its options page offers by default), puts KELMOSA and its
# uninstaller in the Start menu; KELMOSA started as the Start menu's entry starts it
# works in the Pictures folder and finds its data; and the uninstaller leaves nothing
# behind: no file, no entry, no registry key.
#   usage: bash installer_test.sh INSTALLER_EXE ZIP
set -uo pipefail
installer=$(realpath "${1:?usage: installer_test.sh INSTALLER_EXE ZIP}" 2>/dev/null)
zip=${2:?usage: installer_test.sh INSTALLER_EXE ZIP}
if [ ! -f "$installer" ] || [ ! -f "$zip" ]; then
    echo "no installer or ZIP at $1 (tools/windows.sh makes them): skipped"
    exit 77
fi
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelmosa-installer-XXXXXX")
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# a home of its own: Wine links the Pictures folder to the home's
export HOME="$scratch/home"
mkdir -p "$HOME/Pictures"
cleanup() {
    "$server" -k 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
run() { "$wine" "$@" < /dev/null; }

python3 - "$zip" <<'PY' || fail "the ZIP is not as the README says"
import sys, zipfile
names = set(zipfile.ZipFile(sys.argv[1]).namelist())
top = sys.argv[1].rsplit("/", 1)[-1][:-4] + "/"
for name in ("bin/kelmosa.exe", "bin/kelmosa-cut.exe", "share/kelmosa/kelmosa.vek", "share/kelmosa/sheet.pcx",
             "share/kelmosa/yard.pcx", "README.md", "LICENSE.txt"):
    if top + name not in names:
        sys.exit(f"no {top + name} in the ZIP")
PY
# the DLLs each program imports: Windows' own alone, no C++ runtime, SDL or libpng
mkdir -p "$scratch/zip"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$scratch/zip"
for program in "$scratch"/zip/*/bin/*.exe; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\tDLL Name: //p'); do
        case "${dll,,}" in
            kernel32.dll | user32.dll | gdi32.dll | winmm.dll | imm32.dll | ole32.dll | oleaut32.dll | version.dll | \
                advapi32.dll | setupapi.dll | shell32.dll | msvcrt.dll | api-ms-win-*.dll) ;;
            *) fail "$(basename "$program") needs $dll, which Windows does not have" ;;
        esac
    done
done
# kelmosa a windowed program, which opens no console of its own; kelmosa-cut a
# console program
bin=$(echo "$scratch"/zip/*/bin)
subsystem() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^Subsystem.*(\(.*\))$/\1/p'; }
[ "$(subsystem "$bin/kelmosa.exe")" = "Windows GUI" ] || fail "kelmosa.exe is not a windowed program"
[ "$(subsystem "$bin/kelmosa-cut.exe")" = "Windows CUI" ] || fail "kelmosa-cut.exe is not a console program"

"$server" -p 2>/dev/null || true
run wineboot --init > "$scratch/wineboot.log" 2>&1
# both write their lines as on Linux, without "\r"
for program in kelmosa kelmosa-cut; do
    run "$bin/$program.exe" --help > "$scratch/help.txt" 2>&1 || fail "$program --help failed"
    grep -qi 'usage' "$scratch/help.txt" || fail "$program --help printed no usage: $(head -c 200 "$scratch/help.txt")"
    ! grep -q $'\r' "$scratch/help.txt" || fail "$program --help wrote \\r\\n line ends"
done
path_before=$(run reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH 2>/dev/null)
run "$installer" /S '/D=C:\KELMOSA' > "$scratch/install.log" 2>&1 || fail "the installer failed: $(cat "$scratch/install.log")"
"$server" -w
[ "$(run reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH 2>/dev/null)" = \
    "$path_before" ] || fail "the installer changed PATH without being asked"
root="$WINEPREFIX/drive_c/KELMOSA"
for file in bin/kelmosa.exe bin/kelmosa-cut.exe share/kelmosa/kelmosa.vek share/kelmosa/sheet.pcx README.md \
    LICENSE.txt Uninstall.exe; do
    [ -f "$root/$file" ] || fail "the install has no $file"
done
menu=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/KELMOSA' -type d | head -n 1)
[ -n "$menu" ] || fail "no KELMOSA folder in the Start menu"
[ -f "$menu/Uninstall.lnk" ] || fail "no uninstaller in the Start menu"

# The Start menu entry's program and arguments, read from its shell link.
entry=$(python3 - "$menu/KELMOSA.lnk" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", data, 20)[0]
at = 76
if flags & 0x01:  # a target ID list
    at += 2 + struct.unpack_from("<H", data, at)[0]
target = ""
if flags & 0x02:  # link info: the local base path
    info = data[at:]
    base = struct.unpack_from("<I", info, 16)[0]
    target = info[base:info.index(b"\0", base)].decode("latin-1")
    at += struct.unpack_from("<I", info, 0)[0]
strings = []
for bit in (0x04, 0x08, 0x10, 0x20, 0x40):  # name, relative path, working folder, arguments, icon
    if flags & bit:
        count = struct.unpack_from("<H", data, at)[0]
        wide = flags & 0x80
        size = count * (2 if wide else 1)
        strings.append((bit, data[at + 2:at + 2 + size].decode("utf-16-le" if wide else "latin-1").rstrip("\0")))
        at += 2 + size
arguments = dict(strings).get(0x20, "")
print(target)
print(arguments)
PY
) || fail "the Start menu's KELMOSA.lnk cannot be read"
target=$(sed -n 1p <<<"$entry")
arguments=$(sed -n 2p <<<"$entry")
[ "$target" = 'C:\KELMOSA\bin\kelmosa.exe' ] || fail "the Start menu's KELMOSA starts '$target'"
[ "$arguments" = "--pictures-folder" ] || fail "the Start menu's KELMOSA is given '$arguments'"

# Started as the entry starts it, from another folder: the title's art comes from the
# install's data folder, and a shot lands in the Pictures folder.
work="$scratch/elsewhere"
mkdir -p "$work"
printf 'tap Enter\nwait 3500\nshot from-the-menu.png\ndown Alt\ndown X\nwait 100\nup X\nup Alt\n' > "$work/script.txt"
# shellcheck disable=SC2086
(cd "$work" && run "$target" $arguments --headless --script script.txt --trace trace.txt > out.txt 2> err.txt) ||
    fail "KELMOSA from the Start menu's command line failed: $(cat "$work/err.txt")"
grep -qx "0 open kelmosa.vek ok" "$work/trace.txt" || fail "KELMOSA did not find its title art: $(head -5 "$work/trace.txt")"
grep -q "Thanks for using!!" "$work/out.txt" || fail "no farewell banner: $(cat "$work/out.txt")"
shot=$(find "$HOME/Pictures" "$WINEPREFIX/drive_c/users" -name from-the-menu.png 2>/dev/null | head -n 1)
case "$shot" in
    */Pictures/from-the-menu.png) rm -f "$shot" ;;
    *) fail "the shot is not in the Pictures folder: '$shot'" ;;
esac

# The uninstaller copies itself away and runs from there: wait for it, and for
# everything it started.
run 'C:\KELMOSA\Uninstall.exe' /S > "$scratch/uninstall.log" 2>&1 || fail "the uninstaller failed"
"$server" -w
for _ in $(seq 100); do [ -e "$root" ] || break; sleep 0.1; done
[ ! -e "$root" ] || fail "the uninstaller left $(cd "$root" && find . | tr '\n' ' ')"
[ ! -e "$menu" ] || fail "the uninstaller left the Start menu's folder"
for key in 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KELMOSA' 'HKLM\Software\The KELMOSA developers'; do
    run reg query "$key" > /dev/null 2>&1 && fail "the uninstaller left the registry key $key"
done
"$server" -w
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "installed, started from the Start menu's command line with its data, and uninstalled without a trace"
