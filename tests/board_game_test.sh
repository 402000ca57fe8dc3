#!/usr/bin/env bash
# The real game against a real daily board (dazo-board on loopback, SQLite), played
# with real keys under X, through a relay that counts every connection:
#   1. ONLINE BOARD off: a daily run, the board screen and setup open no connection
#      at all, and no key file is made; the day's record is kept all the same.
#   2. ONLINE BOARD turned on and the name typed in setup: a daily run prints its
#      board: line, the detection screen shows the rank, C copies the day's line to the
#      clipboard, the board lists the run, and the board screen shows the top ten with
#      the player's entry.
#   3. LEADER: another player's better run is on the board; the ghost flown is that
#      run, downloaded and checked here.
#   4. Enter on the board screen watches that run, and the game comes back to the board.
#   5. The board stopped: BOARD OFFLINE, the run kept in board_queue, and sent once the
#      board answers again.
# Shots go to $DAZO_BINARY_DIR/screenshots/board_*.png to be looked at.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"
source "$(dirname "$0")/lib/board.sh"

shots="$DAZO_BINARY_DIR/screenshots"
mkdir -p "$shots"
dir=$(mktemp -d)
gamePid=""
trap '[ -n "$gamePid" ] && kill -9 "$gamePid" 2>/dev/null; stop_board_services; rm -rf "$dir"' EXIT
mkdir -p "$dir/game"
game="$dir/game"
log="$game/game.log"
f="$dir/frame.png"

start_board "$dir"
start_relay "$dir"
date=$(today)
dailySeed=$("$BOARD_RUNS" daily-seed)

# Thousandths of a region in the colour of a setting that is on (120, 255, 180), as
# drawn over the dark panels and bands.
green_level() { # FILE X Y W H
  convert "$1" -crop "$4x$5+$2+$3" +repage \
    -fx '(r>0.3 && r<0.6 && g>0.75 && b>0.5 && b<0.8 && g>b+0.15) ? 1 : 0' -format '%[fx:int(1000*mean)]' info:
}
# Thousandths of a region in the colour of the best and the day's lines (0, 180, 200).
best_text_level() { # FILE X Y W H
  convert "$1" -crop "$4x$5+$2+$3" +repage \
    -fx '(r<0.15 && g>0.45 && g<0.8 && b>0.55 && b<0.9 && b>g) ? 1 : 0' -format '%[fx:int(1000*mean)]' info:
}

runs_in_log() { grep -c '^run: ' "$log" || true; }

# --- 1. The board off: nothing leaves the machine ----------------------------
start_game "$game" --board "$relayUrl"
xdotool mousemove --window "$gameWindow" 5 440
fly_daily_run
wait_for_line "$log" '^run: ' 20
sleep 1
tap Escape
go_to_entry 4
tap Return
sleep 1
shot "$shots/board_screen_off.png"
tap Escape
go_to_entry 1
tap Return  # the setup screen, left again by Escape
tap Escape
[ "$(relay_count)" = "0" ] || fail "with ONLINE BOARD off the game opened $(relay_count) connections"
grep -q '^board:' "$log" && fail "a board: line with the board off: $(grep '^board:' "$log")"
[ -e "$game/board_key" ] && fail "a key file was made with the board off"
grep -q '^attempts=1$' "$game/daily.cfg" || fail "the day's record was not kept: $(cat "$game/daily.cfg" 2>&1)"

# --- 2. Turned on in setup, with a name typed in place -----------------------
go_to_entry 1
tap Return
for _ in 1 2 3; do tap Down; done
tap Return              # EXTENDED SETUP
for _ in 1 2 3 4 5; do tap Down; done
tap Return              # ONLINE BOARD on
tap Down
tap Return              # PLAYER NAME: the field takes the keys, from PILOT on
for _ in 1 2 3 4 5; do tap BackSpace; done
xdotool type --window "$gameWindow" --delay 150 'ace'
tap Return
shot "$shots/board_setup.png"
tap Escape              # saves
grep -q '^board=1$' "$game/settings.cfg" || fail "ONLINE BOARD was not saved on: $(cat "$game/settings.cfg")"
grep -q '^playerName=ACE$' "$game/settings.cfg" || fail "the name was not saved: $(cat "$game/settings.cfg")"

fly_daily_run
wait_for_line "$log" "^board: rank 1 of 1, daily $date\$" 30
sleep 0.5
shot "$shots/board_detection.png"
[ "$(green_level "$shots/board_detection.png" 250 340 300 20)" -gt 5 ] || fail "no rank line on the detection screen"
[ -s "$game/board_key" ] || fail "no board_key after a submission"
boardJson=$(api_get "/api/v1/boards/daily/$date")
[ "$(json_field "$boardJson" 'j["total"]')" = "1" ] || fail "the board does not hold the run: $boardJson"
[ "$(json_field "$boardJson" 'j["entries"][0]["player"]')" = "ACE" ] || fail "not ACE's run: $boardJson"
# A first entry of no sector is only a rank: no "NEW PERSONAL BEST" under it.
if [ "$(json_field "$boardJson" 'j["entries"][0]["sectors"]')" = "0" ]; then
  [ "$(green_level "$shots/board_detection.png" 250 358 300 16)" -le 5 ] || fail "NEW PERSONAL BEST for a first entry of no sector"
fi
grep -q "$(cat "$game/board_key")" "$log" && fail "the key was printed"
# C puts the day's line on the clipboard, rank and all, for pasting anywhere; the
# game answers the X server's requests for it as long as it runs.
tap c
shared=""
for _ in $(seq 1 40); do
  shared=$(timeout 10 xclip -o -selection clipboard 2>/dev/null || true)
  [ -n "$shared" ] && break
  sleep 0.25
done
[[ "$shared" =~ ^DAZO\ DAILY\ ${date}\ ·\ [0-9]+\ SECTORS\ ·\ RANK\ 1/1$ ]] \
  || fail "C did not copy the day's line: '$shared'"
[ "$(relay_count)" -gt 0 ] || fail "the relay counted nothing with the board on"

tap Escape
go_to_entry 4
tap Return
sleep 1.5
shot "$shots/board_screen.png"
[ "$(green_level "$shots/board_screen.png" 150 135 500 22)" -gt 5 ] || fail "the player's own entry is not highlighted"
tap Escape

# --- 3. LEADER: another player's better run ----------------------------------
# Three sectors, more than a climb into the first gate; the board times the run
# against its token, so the submission waits for the run's length.
read -r botSectors botSteps < <("$BOARD_RUNS" fly "$dailySeed" 3 "$dir/bot.replay")
token=$(json_field "$(api_post /api/v1/runs/start '{"board":"daily"}')" 'j["token"]')
sleep "$(awk "BEGIN { print $botSteps / 60 }")"
botBody=$(python3 -c 'import json, sys; print(json.dumps({"token": sys.argv[1], "player": "BOT", "key": "bot-key-0123456789abcdef", "replay": open(sys.argv[2]).read()}))' "$token" "$dir/bot.replay")
botAnswer=$(api_post /api/v1/runs "$botBody")
[ "$(json_field "$botAnswer" 'j["rank"]')" = "1" ] || fail "the other player's run is not first: $botAnswer"

go_to_entry 1
tap Return
for _ in 1 2 3; do tap Down; done
tap Return
for _ in 1 2 3 4; do tap Down; done
tap Return              # GHOST SHIP: MINE -> LEADER
tap Escape
grep -q '^ghost=2$' "$game/settings.cfg" || fail "GHOST SHIP was not saved as LEADER: $(cat "$game/settings.cfg")"
go_to_entry 3
tap Return
wait_for_line "$log" "^ghost: BOT, $botSectors sectors, detected at step $botSteps\$" 30
shot "$shots/board_leader_ghost.png"
press w 700
wait_for_detected "$f"
wait_for_line "$log" "^board: rank 2 of 2, daily $date\$" 30
# Under the rank, the gap to BOT's entry above ("4 SECTORS TO RANK 1"): the day's two
# lines stand one line lower for it, the share line's down to y 394.
sleep 0.5
shot "$shots/board_gap.png"
[ "$(best_text_level "$shots/board_gap.png" 200 393 400 10)" -gt 5 ] || fail "no line of the gap to rank 1 under the rank"

# --- 4. Watching the leader's run from the board screen ----------------------
tap Escape
go_to_entry 4
tap Return
sleep 1.5
shot "$shots/board_screen_two.png"
[ "$(green_level "$shots/board_screen_two.png" 150 157 500 22)" -gt 5 ] || fail "ACE's entry, second, is not green"
tap Return              # the first row: BOT's run
wait_for_line "$log" "^replay: $botSectors sectors, detected at step $botSteps, seed $dailySeed, state [0-9a-f]{16}\$" 60
sleep 3                 # the watched run's end is shown, then the board again
shot "$f"
[ "$(green_level "$f" 150 135 500 60)" -gt 5 ] || fail "the board screen did not come back after watching"

# --- 5. The board out of reach ------------------------------------------------
stop_board
tap Escape
fly_daily_run
wait_for_line "$log" '^board: offline$' 30
sleep 0.5
shot "$shots/board_offline.png"
python3 -c 'import json, sys; q = json.load(open(sys.argv[1])); assert len(q) == 1, q' "$game/board_queue" ||
  fail "the run was not kept: $(cat "$game/board_queue" 2>&1)"
start_board "$dir"
tap Escape
go_to_entry 4
tap Return              # the board answers again: the kept run goes
# A run kept without a token waits as long as it lasted before it goes (the board's
# speed check); on a busy machine that and the exchanges take a while.
wait_for_line "$log" "^board: kept run sent, rank [0-9]+ of 2, daily $date\$" 300
python3 -c 'import json, sys; assert json.load(open(sys.argv[1])) == []' "$game/board_queue" ||
  fail "the kept run is still kept: $(cat "$game/board_queue")"
tap Escape
close_game
echo "board game test passed"
