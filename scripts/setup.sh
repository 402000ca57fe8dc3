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
  appstream
)

# The upstream tarballs we trust, by checksum. Any Debian revision that ships the
# same tarball is taken (scripts/lib/pick_source.sh).
glfwOrig=glfw3_3.4.orig.tar.gz
glfwSha=c038d34200234d071fae9345bc455e4a8f2f544ab60150765d7704e08f3dac01
raylibOrig=raylib_6.0+ds.orig.tar.gz
raylibSha=48063be6305afd417a7f44fc588b2f266354cb30c0073ba8fb503d5a0429688e

say() { printf '[setup] %s\n' "$*"; }
die() { printf '[setup] error: %s\n' "$*" >&2; exit 1; }

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing packages: ${missing[*]}"
  sudo_if_needed apt-get update -qq
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The Debian mirror this machine already uses; the private apt setup below reads
# source packages from the same place without touching the machine's own lists.
debian_mirror() {
  local uri=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' \
      /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; exit } }' \
      /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || die "cannot find the Debian mirror in this machine's apt sources"
  printf '%s\n' "$uri"
}

# private_apt TOOL ARGS...: apt-get or apt-cache on the private lists.
private_apt() {
  local a="$deps/apt" tool=$1
  shift
  "$tool" -q \
    -o Dir::Etc::sourcelist="$a/sources.list" -o Dir::Etc::sourceparts=- \
    -o Dir::State="$a/state" -o Dir::State::status=/var/lib/dpkg/status \
    -o Dir::Cache="$a/cache" -o Debug::NoLocking=1 \
    -o APT::Sandbox::User=root "$@"
}

fetch_sources() {
  local a="$deps/apt" src="$deps/src"
  if [ -f "$src/$glfwOrig" ] && [ -f "$src/$raylibOrig" ]; then return 0; fi
  mkdir -p "$a/state/lists/partial" "$a/cache/archives/partial" "$src"
  local mirror; mirror=$(debian_mirror)
  cat > "$a/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror sid main
LIST
  say "reading source package lists (trixie, sid)"
  private_apt apt-get update >/dev/null
  local glfwVersion raylibVersion
  glfwVersion=$(private_apt apt-cache showsrc glfw3 2>/dev/null | bash "$root/scripts/lib/pick_source.sh" glfw3 "$glfwOrig" "$glfwSha") \
    || die "cannot get GLFW's source (see above)"
  raylibVersion=$(private_apt apt-cache showsrc raylib 2>/dev/null | bash "$root/scripts/lib/pick_source.sh" raylib "$raylibOrig" "$raylibSha") \
    || die "cannot get raylib's source (see above)"
  say "downloading glfw3 $glfwVersion and raylib $raylibVersion"
  (cd "$src" && private_apt apt-get source --download-only "glfw3=$glfwVersion" "raylib=$raylibVersion" >/dev/null 2>&1) \
    || die "downloading glfw3 $glfwVersion and raylib $raylibVersion failed"
}

verify() {
  local file=$1 want=$2 got
  got=$(sha256sum "$deps/src/$file" | cut -d' ' -f1)
  [ "$got" = "$want" ] || die "$file has SHA-256 $got, expected $want; refusing to build it"
}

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

install_packages
mkdir -p "$deps"
fetch_sources
verify "$glfwOrig" "$glfwSha"
verify "$raylibOrig" "$raylibSha"
build_glfw
build_raylib
say "dependencies ready in $prefix"
