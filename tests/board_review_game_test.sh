#!/usr/bin/env bash
# The real game against a board that holds the unlikely for review (dazo-board
# --review-leaders on loopback, SQLite), played with real keys under X: the day's first
# run would lead its board, so it is held. The game prints `board: pending review` and
# its detection screen says PENDING REVIEW; the public board leaves the run out until
# the operator's `admin approve` puts it on, with its name.
# The shot goes to $DAZO_BINARY_DIR/screenshots/board_pending.png to be looked at.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"
source "$(dirname "$0")/lib/board.sh"

shots="$DAZO_BINARY_DIR/screenshots"
mkdir -p "$shots"
dir=$(mktemp -d)
gamePid=""
trap '[ -n "$gamePid" ] && kill -9 "$gamePid" 2>/dev/null; stop_board_services; rm -rf "$dir"' EXIT
game="$dir/game"
mkdir -p "$game"
log="$game/game.log"
f="$dir/frame.png"

start_board "$dir" --review-leaders
date=$(today)
# ONLINE BOARD on, under a name, as setup would have saved them.
printf 'board=1\nplayerName=REVIEWME\n' >"$game/settings.cfg"

start_game "$game" --board "$boardUrl"
fly_daily_run
wait_for_line "$log" "^board: pending review, daily $date\$" 30
sleep 0.5
shot "$shots/board_pending.png"

boardJson=$(api_get "/api/v1/boards/daily/$date")
[ "$(json_field "$boardJson" 'j["total"]')" = "0" ] || fail "a held run is on the public board: $boardJson"

admin() { "$DAZO_BOARD_BIN" admin --db "$dir/board.sqlite" "$@"; }
pending=$(admin pending)
[ "$(printf '%s\n' "$pending" | grep -c .)" = "1" ] || fail "admin pending does not list the one held run: $pending"
printf '%s\n' "$pending" | grep -q 'REVIEWME' || fail "the held run is not REVIEWME's: $pending"
id=$(printf '%s\n' "$pending" | grep -oE '\b[0-9a-f]{24}\b' | head -n 1)
[ -n "$id" ] || fail "no replay ID in: $pending"
admin approve "$id" >/dev/null

# The board keeps a public read for a second: the approved run shows at a read after it.
deadline=$((SECONDS + 20))
while boardJson=$(api_get "/api/v1/boards/daily/$date") && [ "$(json_field "$boardJson" 'j["total"]')" != "1" ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the approved run is not on the board: $boardJson"
  sleep 0.2
done
[ "$(json_field "$boardJson" 'j["entries"][0]["player"]')" = "REVIEWME" ] || fail "not the approved run: $boardJson"
tap Escape
close_game
echo "board review game test passed"
