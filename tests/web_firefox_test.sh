#!/usr/bin/env bash
# The browser build in Firefox ESR, Chromium's second: built with scripts/web.sh into a
# subfolder of a site that tests/web/firefox_test.js serves itself, and played in
# Debian's firefox-esr in a real window (headless Firefox offers no WebGL here) on an X
# server of its own (Xvfb, Mesa's software OpenGL), driven by puppeteer-core over
# WebDriver BiDi. Screenshots: $DAZO_BINARY_DIR/screenshots/web_firefox_*.png. Label: web.
set -euo pipefail
source "$(dirname "$0")/lib/web.sh"
source "$DAZO_SOURCE_DIR/scripts/lib/xvfb.sh"

work="$DAZO_BINARY_DIR/web-firefox-test"
site="$work/site"
mkdir -p "$work"
rm -rf "$site"
DAZO_WEB_BUILD_DIR="$work/build" DAZO_WEB_OUT="$site/games/dazo" bash "$DAZO_SOURCE_DIR/scripts/web.sh" >/dev/null
install_test_browser_driver "$work/node"
# Firefox keeps a few files of its own in the home folder, even with a profile given.
home="$work/home"
rm -rf "$home"
mkdir -p "$home"
HOME="$home" NODE_PATH="$work/node/node_modules" xvfb-run -a -s "$xvfbServerArgs" \
  node "$DAZO_SOURCE_DIR/tests/web/firefox_test.js" "$site" "$DAZO_BINARY_DIR/screenshots"
