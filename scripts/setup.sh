#!/usr/bin/env bash
# Prepares a fresh Debian 12 machine to build Dazo: system packages (those of the
# browser and Windows builds and their tests too), then GLFW 3.4 and raylib 6.0
# built from Debian's verified source tarballs into build/deps/prefix.
# Safe to run again: each step is skipped when its result is already there.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/deps"
prefix="$deps/prefix"
depsTag=setup
source "$root/scripts/lib/deps.sh"

packages=(
  build-essential cmake pkg-config dpkg-dev ca-certificates
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev libxkbcommon-dev
  libgl-dev libasound2-dev libgtest-dev
  # The daily board: HTTP on Linux and the JSON parser of every build.
  libcurl4-openssl-dev nlohmann-json3-dev
  xvfb xauth xdotool libgl1-mesa-dri libglx-mesa0 mesa-utils
  alsa-utils sox imagemagick valgrind
  lintian desktop-file-utils x11-utils
  appstream
  # The browser build (scripts/web.sh) and its test in headless chromium.
  emscripten chromium
  # The Windows build (scripts/windows.sh) and its tests under Wine.
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 zip unzip icoutils wine wine64
)

# The board's server (board/) and its tests.
source "$root/scripts/lib/board_packages.sh"
install_packages "${packages[@]}" "${boardPackages[@]}"
# The browser build's test drives chromium through npm's puppeteer-core. A Node that
# came from elsewhere may bring its own npm; only a missing one is installed.
command -v npm >/dev/null || install_packages nodejs npm
mkdir -p "$deps"
fetch_sources
build_glfw "$deps/src" "$prefix" "$deps" X11 \
  -DGLFW_BUILD_WAYLAND=OFF -DGLFW_BUILD_X11=ON -DCMAKE_POSITION_INDEPENDENT_CODE=ON
build_raylib "$deps/src" "$prefix" "$deps" desktop
say "dependencies ready in $prefix"
