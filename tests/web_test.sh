#!/usr/bin/env bash
# The browser build: built from scratch with scripts/web.sh, served from a subfolder of
# a local static server (relative URLs only), and played in Debian's headless chromium
# with software WebGL by tests/web/play_test.js (puppeteer-core, installed here from
# npm into the build tree; no browser is downloaded). Its screenshots go to
# $DAZO_BINARY_DIR/screenshots/web_*.png. Label: web.
set -euo pipefail
source "$(dirname "$0")/lib/web.sh"

work="$DAZO_BINARY_DIR/web-test"
site="$work/site"
mkdir -p "$work"

# From scratch: the game's web build directory and output are made anew (raylib for
# the web, like the desktop's deps, is kept once built).
rm -rf "$work/build" "$site"
DAZO_WEB_BUILD_DIR="$work/build" DAZO_WEB_OUT="$site/games/dazo" bash "$DAZO_SOURCE_DIR/scripts/web.sh" >/dev/null
for f in index.html dazo.js dazo.wasm favicon.png icon-192.png icon-512.png manifest.json sw.js; do
  [ -s "$site/games/dazo/$f" ] || { echo "web build: $f missing" >&2; exit 1; }
done
zip=$(ls "$site"/games/dazo/dazo-web-*.zip)
python3 - "$zip" <<'PY'
import sys, zipfile
names = sorted(zipfile.ZipFile(sys.argv[1]).namelist())
want = ["LICENSE.txt", "dazo.js", "dazo.wasm", "favicon.png", "icon-192.png", "icon-512.png", "index.html",
        "manifest.json", "sw.js"]
if names != want:
    sys.exit(f"the archive holds {names}, expected {want} at its root")
PY
bytes=$(cd "$site/games/dazo" && du -cb index.html dazo.js dazo.wasm favicon.png | tail -1 | cut -f1)
echo "download: $bytes bytes uncompressed"
# The game alone came to about 0.92 MB; the daily board's client (its requests, the
# answers' reading, the link, the board screen, built for size) adds about 0.1 MB.
[ "$bytes" -lt 1100000 ] || { echo "the page's download is over 1.1 MB" >&2; exit 1; }
# With what installs the game and keeps it for offline play (icons, manifest, service
# worker): tests/web_page_test.sh measures a first visit's bytes on the wire.
all=$(cd "$site/games/dazo" && du -cb index.html dazo.js dazo.wasm favicon.png icon-192.png icon-512.png \
  manifest.json sw.js | tail -1 | cut -f1)
echo "download with the installed game's files: $all bytes uncompressed"
[ "$all" -lt 1200000 ] || { echo "the page's files come to over 1.2 MB" >&2; exit 1; }

install_test_browser_driver "$work/node"
serve_directory "$site" "$work/server.log"
# Seed 14452's first three gates leave the middle of the tunnel open: a run flown
# straight, as this one is, keeps going for twelve seconds of its own time.
NODE_PATH="$work/node/node_modules" node "$DAZO_SOURCE_DIR/tests/web/play_test.js" \
  "http://127.0.0.1:$servedPort/games/dazo/?seed=14452" "$DAZO_BINARY_DIR/screenshots"

# The run the browser recorded, read back from its storage, verifies on this machine's
# build with the very line the browser printed.
shots="$DAZO_BINARY_DIR/screenshots"
browserLine=$(cat "$shots/web_last_run.line")
verified=$("$DAZO_BIN" --verify-replay "$shots/web_last_run.replay") || { echo "the browser's record does not verify: $verified" >&2; exit 1; }
[ "$verified" = "replay: ${browserLine#run: }" ] || { echo "the browser said '$browserLine', the native check '$verified'" >&2; exit 1; }
echo "the browser's run verifies natively: $verified"
