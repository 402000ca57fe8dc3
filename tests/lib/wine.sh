# Helpers for the tests that play the Windows build under Wine (sourced, not run):
# an X server and a Wine prefix of the test's own, the game started in it and
# driven with real input through xdotool, and every Wine process ended at the end.
# Source tests/lib/robustness.sh first: its screen checks read shots taken here.

fail() { echo "FAIL: $*" >&2; exit 1; }

wine64=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
gamePid=""
xvfbPid=""
wineDir=""

# wine_start: a private X server (Xvfb picks a free display and tells which) and
# a new 64-bit Wine prefix whose user is called игрок; saves is where the game
# keeps %APPDATA%\Dazo.
wine_start() {
  [ -x "$wine64" ] || fail "no $wine64: scripts/test.sh installs Debian's wine64"
  wineDir=$(mktemp -d)
  trap wine_stop EXIT
  Xvfb -displayfd 3 -screen 0 1280x720x24 +extension GLX -noreset \
    3>"$wineDir/display" >"$wineDir/xvfb.log" 2>&1 &
  xvfbPid=$!
  for _ in $(seq 1 100); do
    [ -s "$wineDir/display" ] && break
    sleep 0.1
  done
  [ -s "$wineDir/display" ] || fail "Xvfb did not start: $(cat "$wineDir/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$wineDir/display")"
  # No Mono and no Gecko: nothing here needs them, and they would be offered.
  export WINEPREFIX="$wineDir/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # Wine names the Windows user after USER: a name in Cyrillic, outside the ANSI
  # code page, puts such letters into every path of the saves.
  export USER=игрок LOGNAME=игрок
  # Wine reads that name through the locale's character set: a shell without LANG
  # (a minimal root, as containers have) would turn it into question marks.
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  "$wine64" wineboot -i >"$wineDir/wineboot.log" 2>&1 || fail "wineboot failed: $(tail -n 5 "$wineDir/wineboot.log")"
  "$WINESERVER" -w
  local appData
  appData=$(find "$WINEPREFIX/drive_c/users" -mindepth 3 -maxdepth 3 -type d -path '*/AppData/Roaming' | head -n 1)
  [ -n "$appData" ] || fail "the Wine prefix has no AppData\\Roaming"
  saves="$appData/Dazo"
}

# wine_stop: ends the game, every process of the prefix and the X server.
wine_stop() {
  if [ -n "$gamePid" ]; then kill -9 "$gamePid" 2>/dev/null || true; fi
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then "$WINESERVER" -k 2>/dev/null || true; fi
  if [ -n "$xvfbPid" ]; then kill "$xvfbPid" 2>/dev/null || true; wait "$xvfbPid" 2>/dev/null || true; fi
  if [ -n "$wineDir" ]; then rm -rf "$wineDir"; fi
}

# The game's window: Wine names the X window's class after the program.
find_game_window() {
  local id
  for id in $(xdotool search --onlyvisible --classname '^dazo\.exe$' 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "Dazo - Riruvu Derude" ] && { echo "$id"; return 0; }
  done
  return 1
}

# start_wine_game LOG STARTUP_LOG [ARG...]: starts dazo.exe ($exe) with its console
# output in LOG and waits for its window and for the end of its start-up in
# STARTUP_LOG (LOG itself with --console, dazo.log in the saves otherwise); then
# gives the window the keyboard focus, with the pointer in a corner where it
# highlights nothing.
start_wine_game() {
  local log=$1 startupLog=$2
  shift 2
  "$wine64" "$exe" "$@" >"$log" 2>&1 &
  gamePid=$!
  gameWindow=""
  for _ in $(seq 1 600); do
    gameWindow=$(find_game_window || true)
    [ -n "$gameWindow" ] && game_ready "$startupLog" && break
    kill -0 "$gamePid" 2>/dev/null || fail "the game exited during start-up: $(grep -v '^ALSA lib' "$log" | tail -n 20)"
    sleep 0.1
  done
  [ -n "$gameWindow" ] || fail "no game window appeared"
  game_ready "$startupLog" || fail "the start-up did not end: $(tail -n 5 "$startupLog")"
  xdotool windowfocus --sync "$gameWindow"
  xdotool mousemove --window "$gameWindow" 5 440
  sleep 1
}

# press KEY [HOLD_MS]: a real key press (XTEST) into the focused game window.
press() {
  xdotool keydown "$1"
  sleep "$(awk "BEGIN { print ${2:-150} / 1000 }")"
  xdotool keyup "$1"
  sleep 0.15
}
tap() { press "$1" 150; sleep 0.1; }

# shot FILE: what the game window shows, cut from the screen (Wine draws the
# OpenGL picture into a child window that a shot of the window itself misses).
shot() {
  local geometry position size
  geometry=$(xdotool getwindowgeometry "$gameWindow")
  position=$(sed -n 's/.*Position: *\([0-9]*\),\([0-9]*\).*/+\1+\2/p' <<<"$geometry")
  size=$(sed -n 's/.*Geometry: *//p' <<<"$geometry")
  import -window root -crop "$size$position" +repage "$1"
}

# close_wine_game: the window's close request, like its close button; the game
# must end with status 0 within 20 s.
close_wine_game() {
  "$X11_CLOSE" "$gameWindow"
  for _ in $(seq 1 200); do
    kill -0 "$gamePid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$gamePid" 2>/dev/null && fail "the game did not end within 20 s of the close request"
  local status=0
  wait "$gamePid" || status=$?
  gamePid=""
  [ "$status" -eq 0 ] || fail "closing the window ended the game with status $status"
}
