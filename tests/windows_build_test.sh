#!/usr/bin/env bash
# The Windows build, cross-built from scratch by scripts/windows.sh into
# $DAZO_BINARY_DIR/windows (windows_wine_test then plays it), and checked with
# the Windows tools: a GUI program that imports only Windows' own DLLs, with the
# game's icon (16 to 256 pixels) and its version in its resources, and the zip
# with dazo.exe, README.txt and the licence.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }

out="$DAZO_BINARY_DIR/windows"
s=$(mktemp -d)
trap 'rm -rf "$s"' EXIT
rm -rf "$out"
DAZO_WINDOWS_BUILD_DIR="$out" DAZO_BUILD_DIR="$DAZO_BINARY_DIR" \
  bash "$DAZO_SOURCE_DIR/scripts/windows.sh" >"$s/build.log" 2>&1 || fail "scripts/windows.sh failed: $(tail -n 30 "$s/build.log")"
exe="$out/dazo.exe"
[ -f "$exe" ] || fail "no $exe"
version=$(cat "$out/version")

# Imports: Windows' own DLLs, nothing to ship beside the program.
objdump=x86_64-w64-mingw32-objdump
"$objdump" -p "$exe" >"$s/headers.txt"
grep -qE '^Subsystem[[:space:]]+00000002' "$s/headers.txt" || fail "not a GUI program: $(grep Subsystem "$s/headers.txt")"
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$s/headers.txt" | tr '[:lower:]' '[:upper:]' | sort -u | tr '\n' ' ')
systemDlls=" GDI32.DLL KERNEL32.DLL MSVCRT.DLL OPENGL32.DLL SHELL32.DLL USER32.DLL WINHTTP.DLL WINMM.DLL "
[ -n "$imports" ] || fail "objdump found no imports"
for dll in $imports; do
  [[ "$systemDlls" == *" $dll "* ]] || fail "dazo.exe imports $dll, which is not one of Windows' own DLLs: $imports"
done

# The resources: one icon group holding every size, and the version.
wrestool -l "$exe" >"$s/resources.txt" || fail "wrestool cannot read the resources"
grep -q -- '--type=14 --name=.GLFW_ICON.' "$s/resources.txt" || fail "no icon group GLFW_ICON: $(cat "$s/resources.txt")"
wrestool -x --type=14 --name=GLFW_ICON -o "$s/dazo.ico" "$exe"
sizes=$(identify -format '%w ' "$s/dazo.ico" | xargs -n1 | sort -n | tr '\n' ' ')
[ "$sizes" = "16 24 32 48 64 128 256 " ] || fail "the icon holds the sizes $sizes"
identify -format '%[channels]\n' "$s/dazo.ico" | grep -qvx srgba && fail "an icon size has no alpha"
convert "$s/dazo.ico[6]" "$s/icon256.png"
[ "$(convert "$s/icon256.png" -alpha extract -format '%[fx:int(1000*mean)]' info:)" -gt 200 ] \
  || fail "the 256-pixel icon is empty"
mkdir -p "$DAZO_BINARY_DIR/screenshots"
cp "$s/icon256.png" "$DAZO_BINARY_DIR/screenshots/windows_icon_256.png"
wrestool -x --raw --type=16 "$exe" | strings -el >"$s/version.txt"
grep -qx "$version" "$s/version.txt" || fail "the version resource does not hold $version: $(cat "$s/version.txt")"
grep -qx 'dazo.exe' "$s/version.txt" || fail "the version resource does not name dazo.exe"

# The zip.
zip="$out/dazo-$version-windows-x64.zip"
[ -f "$zip" ] || fail "no $zip"
listing=$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')
want="dazo-$version-windows-x64/LICENSE.txt dazo-$version-windows-x64/README.txt dazo-$version-windows-x64/dazo.exe "
[ "$listing" = "$want" ] || fail "the zip holds $listing"
unzip -q "$zip" -d "$s/zip"
z="$s/zip/dazo-$version-windows-x64"
cmp -s <(tr -d '\r' <"$z/LICENSE.txt") "$DAZO_SOURCE_DIR/LICENSE" || fail "LICENSE.txt is not the LICENSE"
grep -q "Dazo $version for Windows" "$z/README.txt" || fail "README.txt does not name version $version"
grep -q 'APPDATA%\\Dazo' "$z/README.txt" || fail "README.txt does not say where the saves live"
"$objdump" -h "$z/dazo.exe" | grep -q '\.debug' && fail "the zip's dazo.exe is not stripped"
size=$(stat -c %s "$z/dazo.exe")
echo "dazo.exe: $size bytes stripped; imports: $imports"
echo "windows build: GUI program, system DLLs only, icon and version resources, zip complete"
