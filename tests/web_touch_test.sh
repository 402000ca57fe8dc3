#!/usr/bin/env bash
# The browser build played by touch alone on an emulated phone, upright and sideways, by
# tests/web/touch_test.js in Debian's headless chromium with software WebGL. Its
# screenshots go to $DAZO_BINARY_DIR/screenshots/web_touch_*.png. Label: web.
set -euo pipefail
source "$(dirname "$0")/lib/web.sh"

work="$DAZO_BINARY_DIR/web-touch-test"
site="$work/site"
mkdir -p "$work" "$DAZO_BINARY_DIR/screenshots"
rm -rf "$site"
DAZO_WEB_BUILD_DIR="$work/build" DAZO_WEB_OUT="$site/games/dazo" bash "$DAZO_SOURCE_DIR/scripts/web.sh" >/dev/null
install_test_browser_driver "$work/node"
serve_directory "$site" "$work/server.log"
# A seed of its own, so that both sizes fly the same gates.
NODE_PATH="$work/node/node_modules" node "$DAZO_SOURCE_DIR/tests/web/touch_test.js" \
  "http://127.0.0.1:$servedPort/games/dazo/index.html?seed=14452" "$DAZO_BINARY_DIR/screenshots"
