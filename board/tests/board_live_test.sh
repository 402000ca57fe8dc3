#!/usr/bin/env bash
# A daily run flown in the real game with real keys, submitted to a real dazo-board:
# the token is asked for as the run starts, the game's own last_run.replay is sent
# when it ends, and the board takes it with the numbers of the game's "run:" line,
# lists it on today's board and gives the same replay back.
set -euo pipefail
source "$DAZO_SOURCE_DIR/tests/lib/gui.sh"
source "$DAZO_SOURCE_DIR/tests/lib/robustness.sh"
: "${DAZO_BOARD_BIN:?}" "${BOARD_CLIENT:?}"

dir=$(mktemp -d)
gamePid=""
boardPid=""
trap '[ -n "$gamePid" ] && kill -9 "$gamePid" 2>/dev/null; [ -n "$boardPid" ] && kill "$boardPid" 2>/dev/null; rm -rf "$dir"' EXIT
mkdir -p "$dir/game"
printf 'fullscreen=0\ninvertMouseY=0\nmouseSensitivity=1.00\n' >"$dir/game/settings.cfg"

port=""
for _ in $(seq 1 50); do
  candidate=$((20000 + RANDOM % 12000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port=$candidate; break; fi
done
[ -n "$port" ] || fail "no free port"
url="http://127.0.0.1:$port"
"$DAZO_BOARD_BIN" --listen "127.0.0.1:$port" --db "$dir/board.sqlite" 2>"$dir/board.log" &
boardPid=$!
for _ in $(seq 1 300); do
  "$BOARD_CLIENT" "$url" get /api/v1/health >/dev/null 2>&1 && break
  kill -0 "$boardPid" 2>/dev/null || fail "dazo-board exited: $(cat "$dir/board.log")"
  sleep 0.1
done

# The token as the game will ask for it: when the run starts.
start=$("$BOARD_CLIENT" "$url" start daily | tail -n 1) || fail "no token: $start"
token=$(sed -n 's/.*"token":"\([^"]*\)".*/\1/p' <<<"$start")
date=$(sed -n 's/.*"date":"\([^"]*\)".*/\1/p' <<<"$start")
seed=$(sed -n 's/.*"seed":\([0-9]*\).*/\1/p' <<<"$start")
[ -n "$token" ] && [ -n "$date" ] && [ -n "$seed" ] || fail "unexpected start answer: $start"

launch_game "$dir/game.log" sh -c 'cd "$1" && exec "$2" --daily' sh "$dir/game" "$DAZO_BIN"
for _ in $(seq 1 600); do
  for key in Left Right Up Down; do
    press "$key" 60
    grep -q '^run: ' "$dir/game.log" && break 2
    kill -0 "$gamePid" 2>/dev/null || fail "the game ended during the run: $(tail -n 5 "$dir/game.log")"
  done
done
runLine=$(grep '^run: ' "$dir/game.log" | head -n 1) || fail "no run: line"
echo "live: $runLine"
[[ "$runLine" =~ ^run:\ ([0-9]+)\ sectors,\ detected\ at\ step\ ([0-9]+),\ seed\ ([0-9]+) ]] \
  || fail "unexpected run line: $runLine"
sectors=${BASH_REMATCH[1]}
steps=${BASH_REMATCH[2]}
[ "${BASH_REMATCH[3]}" = "$seed" ] || fail "the game flew seed ${BASH_REMATCH[3]}, the board's daily seed is $seed"
for _ in $(seq 1 50); do [ -s "$dir/game/last_run.replay" ] && break; sleep 0.1; done
[ -s "$dir/game/last_run.replay" ] || fail "no last_run.replay"
close_game

answer=$("$BOARD_CLIENT" "$url" submit "$token" "LIVE PILOT" "live-test-key-0123456789" "$dir/game/last_run.replay") \
  || fail "the board refused the game's run: $answer"
echo "board: $(tail -n 1 <<<"$answer")"
[ "$(head -n 1 <<<"$answer")" = 201 ] || fail "status: $answer"
grep -q "\"board\":\"daily-$date\"" <<<"$answer" || fail "not on today's board: $answer"
grep -qE "\"sectors\":$sectors[,}]" <<<"$answer" || fail "the board counts other sectors: $answer"
grep -qE "\"steps\":$steps[,}]" <<<"$answer" || fail "the board counts other steps: $answer"
replayPath=$(sed -n 's/.*"replay":"\([^"]*\)".*/\1/p' <<<"$answer")

board=$("$BOARD_CLIENT" "$url" get "/api/v1/boards/daily/$date" | tail -n 1)
grep -q "\"player\":\"LIVE PILOT\"" <<<"$board" || fail "today's board lacks the run: $board"
"$BOARD_CLIENT" "$url" get "$replayPath" | tail -n +2 | head -c -1 >"$dir/back.replay"
cmp -s "$dir/back.replay" "$dir/game/last_run.replay" || fail "the board's replay differs from the game's"

# The same file again is a reused token.
again=$("$BOARD_CLIENT" "$url" submit "$token" "LIVE PILOT" "live-test-key-0123456789" "$dir/game/last_run.replay") || true
[ "$(head -n 1 <<<"$again")" = 409 ] || fail "a second submission with the token: $again"
echo "board: the game's own daily run is on today's board"
