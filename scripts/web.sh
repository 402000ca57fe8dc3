#!/usr/bin/env bash
# Builds Dazo for the browser (WebAssembly and WebGL 2) into build/web: index.html,
# dazo.js, dazo.wasm, the icons (favicon.png, icon-192.png, icon-512.png, rendered from
# the game's emblem), manifest.json and sw.js (to install the game and play it offline),
# and dazo-web-<version>.zip holding them, ready for any static host. Installs Debian's
# emscripten when it is missing, and builds raylib for the web from the same
# checksum-verified source as the desktop build, into build/web-deps. Safe to run again: finished steps are skipped.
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
# The installed game's icons, from the same renderer as the favicon.
node "$build/render_icons.js" "$build/icons" 192 512
for size in 192 512; do cp "$build/icons/hicolor/${size}x$size/apps/dazo.png" "$out/icon-$size.png"; done
cp "$root/web/manifest.json" "$out/"
# The service worker keeps exactly these files, each checked by its hash, under a name
# that changes with any of them (or with the worker itself), so that a new build
# replaces the old one.
kept=(index.html dazo.js dazo.wasm favicon.png icon-192.png icon-512.png manifest.json)
buildName=$( (cd "$out" && sha256sum "${kept[@]}"; sha256sum <"$root/web/sw.js") | sha256sum | cut -c1-16)
keptList=$(cd "$out" && sha256sum "${kept[@]}" | awk '{ printf "%s\x27%s\x27: \x27%s\x27", (NR > 1 ? ", " : ""), $2, $1 }')
sed -e "s/@BUILD@/$version-$buildName/" -e "s/'@FILES@': ''/$keptList/" "$root/web/sw.js" >"$out/sw.js"
files=("${kept[@]}" sw.js)
cp "$root/LICENSE" "$out/LICENSE.txt"
# index.html at the archive's root, as static hosts and game portals expect; the
# licence travels with it.
(cd "$out" && python3 -m zipfile -c "dazo-web-$version.zip" "${files[@]}" LICENSE.txt)
say "built $out: $(cd "$out" && du -cb "${files[@]}" | tail -1 | cut -f1) bytes to download"
printf '%s\n' "$out"
