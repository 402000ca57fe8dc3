# Helpers for the tests of the browser build (sourced, not run).
# Needs DAZO_SOURCE_DIR and DAZO_BINARY_DIR from ctest.

# install_test_browser_driver DIR: puppeteer-core, pinned in tests/web/package.json,
# into DIR/node_modules unless that version is already there. It drives the
# machine's chromium and downloads no browser of its own.
install_test_browser_driver() {
  local dir=$1 want
  want=$(node -e 'console.log(require(process.argv[1]).dependencies["puppeteer-core"])' \
    "$DAZO_SOURCE_DIR/tests/web/package.json")
  if [ -f "$dir/node_modules/puppeteer-core/package.json" ] &&
     [ "$(node -e 'console.log(require(process.argv[1]).version)' "$dir/node_modules/puppeteer-core/package.json")" = "$want" ]; then
    return 0
  fi
  mkdir -p "$dir"
  cp "$DAZO_SOURCE_DIR/tests/web/package.json" "$dir/"
  (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-package-lock --no-audit --no-fund --loglevel=error >/dev/null)
}

# serve_directory DIR LOG: a static server for DIR on a free port of 127.0.0.1, as
# `python3 -m http.server` serves the build; sets servedPort and stops the server
# when the test's shell exits.
serve_directory() {
  local dir=$1 log=$2
  servedPort=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  python3 -m http.server --bind 127.0.0.1 -d "$dir" "$servedPort" >"$log" 2>&1 &
  serverPid=$!
  trap 'kill "$serverPid" 2>/dev/null || true' EXIT
  for _ in $(seq 1 100); do
    python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1], timeout=2)' \
      "http://127.0.0.1:$servedPort/" 2>/dev/null && return 0
    kill -0 "$serverPid" 2>/dev/null || { echo "the static server did not start: $(cat "$log")" >&2; exit 1; }
    sleep 0.1
  done
  echo "the static server does not answer" >&2
  exit 1
}
