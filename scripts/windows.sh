#!/usr/bin/env bash
# Cross-builds the Windows game on Debian: installs mingw-w64 (scripts/lib/packages.sh), builds
# GLFW 3.4 (Win32) and raylib 6.0 from the same verified tarballs as scripts/setup.sh into
# build/windows-deps/prefix, then dazo.exe (one self-contained GUI program) and
# build/windows/dazo-<version>-windows-x64.zip with dazo.exe, README.txt and
# LICENSE.txt. The icon renderer runs on this machine, from the native build.
# DAZO_WINDOWS_BUILD_DIR puts the game's build elsewhere (the tests build from
# scratch that way). Prints the build directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DAZO_WINDOWS_BUILD_DIR:-$root/build/windows}
native=${DAZO_BUILD_DIR:-$root/build/main}
wdeps=$root/build/windows-deps
wprefix=$wdeps/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake
depsTag=windows
source "$root/scripts/lib/deps.sh"

# The native side first: the build machine's packages, mingw-w64 and the tarballs.
bash "$root/scripts/setup.sh" windows >&2

mkdir -p "$wdeps"
crossArgs=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DDAZO_DEPS_PREFIX="$wprefix")
build_glfw "$root/build/deps/src" "$wprefix" "$wdeps" Win32 "${crossArgs[@]}" -DGLFW_BUILD_WIN32=ON >&2
build_raylib "$root/build/deps/src" "$wprefix" "$wdeps" Windows "${crossArgs[@]}" >&2

# The icon renderer, built for this machine in the native build tree (configured
# as scripts/build.sh does, unless it is configured already).
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${DAZO_CMAKE_ARGS:-} >/dev/null
fi
cmake --build "$native" --target render_icons -j "$depsJobs" >&2

cmake -S "$root" -B "$build" "${crossArgs[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DDAZO_HOST_RENDER_ICONS="$native/render_icons" >/dev/null
cmake --build "$build" -j "$depsJobs" >&2

# The zip: the stripped program, a short README and the licence, with Windows
# line ends on the texts.
version=$(cat "$build/version")
name=dazo-$version-windows-x64
stage=$(mktemp -d "$build/zip.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name"
x86_64-w64-mingw32-strip -o "$stage/$name/dazo.exe" "$build/dazo.exe"
sed "s/@VERSION@/$version/; s/\$/\r/" "$root/packaging/windows/README.txt" >"$stage/$name/README.txt"
sed 's/$/\r/' "$root/LICENSE" >"$stage/$name/LICENSE.txt"
rm -f "$build/$name.zip"
(cd "$stage" && zip -q -X -r "$build/$name.zip" "$name")
say "built $build/$name.zip ($(stat -c %s "$stage/$name/dazo.exe") bytes of dazo.exe)" >&2
printf '%s\n' "$build"
