#!/usr/bin/env bash
# Builds the game for the desktop and for the browser, then starts a daily board on
# this machine that also serves the browser game: open http://127.0.0.1:8080/.
# The board is kept in build/board.sqlite. Extra arguments go to dazo-board, e.g.
# `scripts/board.sh --listen 0.0.0.0:8080` to let the local network in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(bash "$root/scripts/build.sh")
bash "$root/scripts/web.sh" >&2
exec "$build/board/dazo-board" --db "$root/build/board.sqlite" --web "$root/build/web" "$@"
