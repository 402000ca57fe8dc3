#!/usr/bin/env bash
# Builds the board and the game for the browser, then starts a daily board on
# this machine that also serves the browser game: open http://127.0.0.1:8080/.
# It says what it does in a few lines; the set-up's and the compilers' output go to
# board.log in the build directory. The board is kept in build/board.sqlite. Extra
# arguments go to dazo-board, e.g. `scripts/board.sh --listen 0.0.0.0:8080` to let
# the local network in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DAZO_BUILD_DIR:-$root/build/main}
mkdir -p "$build"
progressName=dazo-board
progressLog="$build/board.log"
: >"$progressLog"
source "$root/scripts/lib/progress.sh"
step "checking the machine: the board's and the desktop's packages, GLFW and raylib (the first time takes a few minutes)" \
  bash "$root/scripts/setup.sh" desktop board
step "configuring the build in $build" \
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${DAZO_CMAKE_ARGS:-}
step "building the board" cmake --build "$build" --target dazo-board -j "$(nproc)"
step "building the game for the browser into $root/build/web (the first time takes several minutes)" \
  bash "$root/scripts/web.sh"
say "starting the board; open the address on its last line (Ctrl+C stops it)"
exec "$build/board/dazo-board" --db "$root/build/board.sqlite" --web "$root/build/web" "$@"
