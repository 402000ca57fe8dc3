#!/usr/bin/env bash
# The browser build's page on phones, installed and offline: built with scripts/web.sh
# into a subfolder of a site that tests/web/page_test.js serves itself (so that it can
# stop the host and start it again), and played in Debian's headless chromium with
# software WebGL (puppeteer-core from npm, into the build tree). Its screenshots go to
# $DAZO_BINARY_DIR/screenshots/web_page_*.png. Label: web.
set -euo pipefail
source "$(dirname "$0")/lib/web.sh"

work="$DAZO_BINARY_DIR/web-page-test"
site="$work/site"
mkdir -p "$work"
# The test changes the served files (a new build, made by hand): a fresh copy each time.
rm -rf "$site"
DAZO_WEB_BUILD_DIR="$work/build" DAZO_WEB_OUT="$site/games/dazo" bash "$DAZO_SOURCE_DIR/scripts/web.sh" >/dev/null
install_test_browser_driver "$work/node"
NODE_PATH="$work/node/node_modules" node "$DAZO_SOURCE_DIR/tests/web/page_test.js" "$site" \
  "$DAZO_BINARY_DIR/screenshots"
