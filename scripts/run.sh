#!/usr/bin/env bash
# Builds the game alone (no tests, no benchmarks) and starts it, saying what it does
# in a few lines; the set-up's and the compiler's output go to run.log in the build directory. On a
# fresh machine the set-up installs only what the desktop game needs. settings.cfg
# and campaign_save.cfg live in the directory you start it from. Arguments go to
# the game (dazo --help lists them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DAZO_BUILD_DIR:-$root/build/main}
log="$build/run.log"
mkdir -p "$build"
: >"$log"
progressName=dazo
progressLog=$log
source "$root/scripts/lib/progress.sh"
step "checking the machine: the desktop's packages, GLFW and raylib (the first time takes a few minutes)" \
  bash "$root/scripts/setup.sh" desktop
step "configuring the build in $build" \
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${DAZO_CMAKE_ARGS:-}
step "building the game" cmake --build "$build" --target dazo -j "$(nproc)"
say "starting $build/dazo"
exec "$build/dazo" "$@"
