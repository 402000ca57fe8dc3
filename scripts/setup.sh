#!/usr/bin/env bash
# Prepares a fresh Debian 12 machine to build Dazo: the system packages of the jobs
# named (scripts/lib/packages.sh: desktop, test, web, windows; desktop alone when
# none is named, all that scripts/run.sh needs), then GLFW 3.4 and raylib 6.0 built
# from Debian's verified source tarballs into build/deps/prefix.
# Safe to run again: each step is skipped when its result is already there.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/deps"
prefix="$deps/prefix"
depsTag=setup
source "$root/scripts/lib/deps.sh"

source "$root/scripts/lib/packages.sh"

install_job_packages desktop "$@"
mkdir -p "$deps"
fetch_sources
build_glfw "$deps/src" "$prefix" "$deps" X11 \
  -DGLFW_BUILD_WAYLAND=OFF -DGLFW_BUILD_X11=ON -DCMAKE_POSITION_INDEPENDENT_CODE=ON
build_raylib "$deps/src" "$prefix" "$deps" desktop
say "dependencies ready in $prefix"
