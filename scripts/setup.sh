#!/usr/bin/env bash
# Prepares a fresh Debian 12 machine to build Dazo: system packages, then GLFW 3.4
# and raylib 6.0 built from Debian's verified source tarballs into build/deps/prefix.
# Safe to run again: each step is skipped when its result is already there.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/deps"
prefix="$deps/prefix"
jobs=$(nproc 2>/dev/null || echo 2)

packages=(
  build-essential cmake pkg-config dpkg-dev ca-certificates
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev libxkbcommon-dev
  libgl-dev libasound2-dev libgtest-dev
  xvfb xauth xdotool libgl1-mesa-dri libglx-mesa0 mesa-utils
  alsa-utils sox imagemagick valgrind
  lintian desktop-file-utils x11-utils
  emscripten chromium
)

source "$root/scripts/lib/deps.sh"

build_glfw() {
  [ -f "$prefix/lib/libglfw3.a" ] && return 0
  say "building GLFW 3.4 (static, X11)"
  local start=$SECONDS
  rm -rf "$deps/glfw-src" "$deps/glfw-build"
  mkdir -p "$deps/glfw-src"
  tar -xzf "$deps/src/$glfwOrig" -C "$deps/glfw-src" --strip-components=1
  cmake -S "$deps/glfw-src" -B "$deps/glfw-build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF \
    -DGLFW_BUILD_WAYLAND=OFF -DGLFW_BUILD_X11=ON -DGLFW_BUILD_DOCS=OFF \
    -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_EXAMPLES=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON >/dev/null
  cmake --build "$deps/glfw-build" -j "$jobs" >/dev/null
  cmake --install "$deps/glfw-build" >/dev/null
  say "GLFW built in $((SECONDS - start)) s"
}

build_raylib() {
  [ -f "$prefix/lib/libraylib.a" ] && return 0
  say "building raylib 6.0 (static, desktop, OpenGL 3.3)"
  local start=$SECONDS
  rm -rf "$deps/raylib-src" "$deps/raylib-build"
  mkdir -p "$deps/raylib-src"
  tar -xzf "$deps/src/$raylibOrig" -C "$deps/raylib-src" --strip-components=1
  cmake -S "$deps/raylib-src" -B "$deps/raylib-build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DPLATFORM=Desktop -DUSE_EXTERNAL_GLFW=ON -DOPENGL_VERSION=3.3 \
    -DBUILD_EXAMPLES=OFF -DCUSTOMIZE_BUILD=OFF >/dev/null
  cmake --build "$deps/raylib-build" -j "$jobs" >/dev/null
  cmake --install "$deps/raylib-build" >/dev/null
  say "raylib built in $((SECONDS - start)) s"
}

install_packages "${packages[@]}"
# The browser build's test drives chromium through npm's puppeteer-core. A Node that
# came from elsewhere may bring its own npm; only a missing one is installed.
command -v npm >/dev/null || install_packages nodejs npm
mkdir -p "$deps"
fetch_sources
verify "$glfwOrig" "$glfwSha"
verify "$raylibOrig" "$raylibSha"
build_glfw
build_raylib
say "dependencies ready in $prefix"
