#!/usr/bin/env bash
# Prepares a fresh Debian 12 machine to build Dazo: system packages (those of the
# Windows cross build and its Wine tests too), then GLFW 3.4 and raylib 6.0 built
# from Debian's verified source tarballs into build/deps/prefix.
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
  xvfb xauth xdotool libgl1-mesa-dri libglx-mesa0 mesa-utils
  alsa-utils sox imagemagick valgrind
  lintian desktop-file-utils x11-utils
  # The Windows build (scripts/windows.sh) and its tests under Wine.
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 zip unzip icoutils wine wine64
)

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

install_packages "${packages[@]}"
mkdir -p "$deps"
fetch_sources
build_glfw "$deps/src" "$prefix" "$deps" X11 \
  -DGLFW_BUILD_WAYLAND=OFF -DGLFW_BUILD_X11=ON -DCMAKE_POSITION_INDEPENDENT_CODE=ON
build_raylib "$deps/src" "$prefix" "$deps" desktop
say "dependencies ready in $prefix"
