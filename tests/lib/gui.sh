# Helpers for script tests that drive the real game under X (sourced, not run).
# Needs DAZO_BIN and X11_CLOSE from ctest, and a DISPLAY.

fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/screen.sh"

# scratch_dir: a scratch directory for the test in dir, removed when the test ends,
# when the game (gamePid) is also killed if it still runs.
scratch_dir() {
  dir=$(mktemp -d)
  gamePid=""
  trap '[ -n "$gamePid" ] && kill -9 "$gamePid" 2>/dev/null; rm -rf "$dir"' EXIT
}

# start_game DIR [ARG...]: runs the game with DIR as working directory and the
# arguments given, its log in DIR/game.log, and waits for its window and its ready line.
start_game() {
  gameDir=$1
  shift
  (cd "$gameDir" && exec stdbuf -oL "$DAZO_BIN" "$@" >"$gameDir/game.log" 2>&1) &
  gamePid=$!
  gameWindow=""
  for _ in $(seq 1 200); do
    gameWindow=$(xdotool search --name '^Dazo - Riruvu Derude$' 2>/dev/null | head -n 1 || true)
    [ -n "$gameWindow" ] && game_ready "$gameDir/game.log" && break
    kill -0 "$gamePid" 2>/dev/null || fail "the game exited during start-up: $(tail -n 20 "$gameDir/game.log")"
    sleep 0.1
  done
  [ -n "$gameWindow" ] || fail "no game window appeared"
  game_ready "$gameDir/game.log" || fail "the game never said it was ready: $(tail -n 20 "$gameDir/game.log")"
}

# wait_game_exit [SECONDS]: waits up to SECONDS (10) for the game to end; its exit
# status lands in gameStatus. One that does not end is killed, and the test fails.
wait_game_exit() {
  gameStatus=0
  for _ in $(seq 1 $((${1:-10} * 10))); do
    kill -0 "$gamePid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$gamePid" 2>/dev/null; then
    kill -9 "$gamePid"
    fail "the game did not end within ${1:-10} s"
  fi
  wait "$gamePid" || gameStatus=$?
  gamePid=""
}

# close_game [SECONDS]: the window's close request, then the exit status is
# checked; the game gets SECONDS (default 10) to end.
close_game() {
  "$X11_CLOSE" "$gameWindow"
  wait_game_exit "${1:-10}"
  [ "$gameStatus" -eq 0 ] || fail "the game exited with status $gameStatus"
}

# press KEY [HOLD_MS]: a real key press held long enough for a frame to see it.
press() {
  xdotool keydown --window "$gameWindow" "$1"
  sleep "$(awk "BEGIN { print ${2:-80} / 1000 }")"
  xdotool keyup --window "$gameWindow" "$1"
  sleep 0.1
}

# press_final KEY: a press of KEY that ends the game (or during which it is
# killed). The release goes to the X server itself: sent to a window that is gone
# it would be lost, and the key would stay down for the next game on the display.
press_final() {
  xdotool keydown --window "$gameWindow" "$1"
  sleep 0.15
  xdotool keyup "$1"
}

# screenshot FILE: the root window as PNG.
screenshot() { import -window root "$1"; }
