#!/usr/bin/env bash
# The Windows build under Wine speaks to a real daily board through WinHTTP: with
# ONLINE BOARD on and --board naming dazo-board on loopback (SQLite), a daily run
# flown with real keys prints its board: line, the detection screen shows the rank,
# and the board lists the run under the player's name.
# The shot goes to $DAZO_BINARY_DIR/screenshots/windows_board_detection.png.
set -euo pipefail
source "$(dirname "$0")/lib/robustness.sh"
source "$(dirname "$0")/lib/wine.sh"
source "$(dirname "$0")/lib/board.sh"

exe="$DAZO_BINARY_DIR/windows/dazo.exe"
[ -f "$exe" ] || fail "no $exe: windows_build_test builds it"
shots="$DAZO_BINARY_DIR/screenshots"
mkdir -p "$shots"

wine_start
trap 'wine_stop; stop_board_services' EXIT
start_board "$wineDir"
f="$wineDir/frame.png"
mkdir -p "$saves"
printf 'board=1\nplayerName=WINE\n' >"$saves/settings.cfg"
mkdir -p "$wineDir/game"
cp "$exe" "$wineDir/game/dazo.exe"
exe="$wineDir/game/dazo.exe"
cd "$wineDir/game"

start_wine_game "$wineDir/game.log" "$wineDir/game.log" --console --daily --board "$boardUrl"
fly_into_a_gate "$f"
wait_for_line "$wineDir/game.log" "^board: rank 1 of 1, daily $(today)\\s*\$" 60
sleep 1
shot "$shots/windows_board_detection.png"
boardJson=$(api_get "/api/v1/boards/daily/$(today)")
[ "$(json_field "$boardJson" 'j["entries"][0]["player"]')" = "WINE" ] || fail "the board does not list the run: $boardJson"
[ -s "$saves/board_key" ] || fail "no board_key in the saves"
close_wine_game
echo "windows board test passed: WinHTTP submitted the run"
