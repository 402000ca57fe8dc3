#!/usr/bin/env bash
# Builds Dazo for the browser (WebAssembly and WebGL 2) into build/web: index.html,
# dazo.js, dazo.wasm, favicon.png and dazo-web-<version>.zip holding the four, ready
# for any static host. Installs Debian's emscripten when it is missing, and builds raylib
# for the web from the same checksum-verified source as the desktop build, into
# build/web-deps. Safe to run again: finished steps are skipped.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/deps"                  # the verified source tarballs, shared with setup.sh
webDeps="$root/build/web-deps"
prefix="$webDeps/prefix"
build="${DAZO_WEB_BUILD_DIR:-$root/build/web-build}"
out="${DAZO_WEB_OUT:-$root/build/web}"
depsTag=web
source "$root/scripts/lib/deps.sh"
source "$root/scripts/lib/packages.sh"

# Debian's emcc runs a JS parser that its Node does not find on its own.
export NODE_PATH=/usr/share/nodejs

install_job_packages web
mkdir -p "$deps" "$webDeps"
fetch_sources
verify_tarball "$deps/src/$raylibOrig" "$raylibSha"
build_raylib_web "$deps/src" "$prefix" "$webDeps"

say "building the game for the web"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDAZO_WEB_DEPS_PREFIX="$prefix" >/dev/null
cmake --build "$build" -j 2 >&2

version=$(cat "$build/version")
rm -rf "$out"
mkdir -p "$out"
cp "$build/dazo.html" "$out/index.html"
cp "$build/dazo.js" "$build/dazo.wasm" "$out/"
cp "$build/icons/hicolor/64x64/apps/dazo.png" "$out/favicon.png"
files=(index.html dazo.js dazo.wasm favicon.png)
cp "$root/LICENSE" "$out/LICENSE.txt"
# index.html at the archive's root, as static hosts and game portals expect; the
# licence travels with it.
(cd "$out" && python3 -m zipfile -c "dazo-web-$version.zip" "${files[@]}" LICENSE.txt)
say "built $out: $(cd "$out" && du -cb "${files[@]}" | tail -1 | cut -f1) bytes to download"
printf '%s\n' "$out"
