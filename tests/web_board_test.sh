#!/usr/bin/env bash
# The browser build served by dazo-board itself (--web, one origin for the page and the
# board, SQLite on loopback), played in Debian's headless chromium by
# tests/web/board_test.js: nothing asked of the board while it is off, ONLINE BOARD
# turned on in setup, a daily run submitted through the browser's fetch and ranked, and
# ?watch=ID playing that run. Shots: $DAZO_BINARY_DIR/screenshots/web_board_*.png.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/lib/web.sh"
source "$(dirname "$0")/lib/board.sh"

work="$DAZO_BINARY_DIR/web-board-test"
site="$work/site"
mkdir -p "$work" "$DAZO_BINARY_DIR/screenshots"
DAZO_WEB_BUILD_DIR="$work/build" DAZO_WEB_OUT="$site" bash "$DAZO_SOURCE_DIR/scripts/web.sh" >/dev/null
install_test_browser_driver "$work/node"

rm -f "$work/board.sqlite" "$work/board.log"
trap 'stop_board_services' EXIT
start_board "$work" --web "$site"
NODE_PATH="$work/node/node_modules" node "$DAZO_SOURCE_DIR/tests/web/board_test.js" "$boardUrl" \
  "$DAZO_BINARY_DIR/screenshots"
