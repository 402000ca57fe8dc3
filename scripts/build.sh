#!/usr/bin/env bash
# Sets up the machine if needed, then configures and builds the game, its tests
# and benchmarks into build/main (or $DAZO_BUILD_DIR). Prints the build directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DAZO_BUILD_DIR:-$root/build/main}
bash "$root/scripts/setup.sh" >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${DAZO_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)" >&2
printf '%s\n' "$build"
