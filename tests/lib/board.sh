# Helpers for the tests that play the game against a real daily board (sourced, not
# run): dazo-board on loopback with SQLite, a counting relay in front of it, and
# reads of its API. Needs DAZO_BOARD_BIN, DAZO_SOURCE_DIR and python3.

boardPid=""
relayPid=""

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# start_board DIR [ARG...]: dazo-board on a free port of 127.0.0.1 with DIR/board.sqlite
# (kept across restarts), its log in DIR/board.log; sets boardPort and boardUrl. A
# restart keeps the port when boardPort is already set.
start_board() {
  local dir=$1
  shift
  [ -x "${DAZO_BOARD_BIN:-}" ] || fail "no dazo-board: DAZO_BOARD_BIN is '${DAZO_BOARD_BIN:-}'"
  boardPort=${boardPort:-$(free_port)}
  "$DAZO_BOARD_BIN" --listen "127.0.0.1:$boardPort" --db "$dir/board.sqlite" "$@" >>"$dir/board.log" 2>&1 &
  boardPid=$!
  boardUrl="http://127.0.0.1:$boardPort"
  for _ in $(seq 1 200); do
    api_get "/api/v1/health" >/dev/null 2>&1 && return 0
    kill -0 "$boardPid" 2>/dev/null || fail "dazo-board did not start: $(tail -n 5 "$dir/board.log")"
    sleep 0.1
  done
  fail "dazo-board does not answer on $boardUrl"
}

stop_board() {
  [ -n "$boardPid" ] || return 0
  kill "$boardPid" 2>/dev/null || true
  wait "$boardPid" 2>/dev/null || true
  boardPid=""
}

# start_relay DIR: the counting relay (tests/tools/board_relay.py) on a free port in
# front of the board's; sets relayUrl; relay_count prints the connections so far.
start_relay() {
  local dir=$1
  relayPort=$(free_port)
  relayCountFile="$dir/relay.count"
  python3 "$DAZO_SOURCE_DIR/tests/tools/board_relay.py" "$relayPort" "$boardPort" "$relayCountFile" \
    >"$dir/relay.log" 2>&1 &
  relayPid=$!
  relayUrl="http://127.0.0.1:$relayPort"
  for _ in $(seq 1 100); do
    [ -s "$relayCountFile" ] && return 0
    sleep 0.1
  done
  fail "the relay did not start: $(cat "$dir/relay.log")"
}

relay_count() { cat "$relayCountFile"; }

stop_relay() {
  [ -n "$relayPid" ] || return 0
  kill "$relayPid" 2>/dev/null || true
  wait "$relayPid" 2>/dev/null || true
  relayPid=""
}

# api_get PATH: the body of a GET on the board itself (never through the relay).
api_get() {
  python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1], timeout=10).read().decode())' \
    "$boardUrl$1"
}

# api_post PATH JSON: the body of a POST on the board; fails on a refusal.
api_post() {
  python3 - "$boardUrl$1" "$2" <<'EOF'
import sys, urllib.request
request = urllib.request.Request(sys.argv[1], data=sys.argv[2].encode(), headers={"Content-Type": "application/json"})
print(urllib.request.urlopen(request, timeout=10).read().decode())
EOF
}

# json_field JSON EXPRESSION: a Python expression on the parsed JSON `j`, printed.
json_field() {
  python3 -c 'import json, sys; j = json.loads(sys.argv[1]); print(eval(sys.argv[2]))' "$1" "$2"
}

today() { date -u +%F; }

# wait_for_line FILE PATTERN SECONDS: waits for a line matching the extended regex.
wait_for_line() {
  local deadline=$((SECONDS + $3))
  while [ "$SECONDS" -lt "$deadline" ]; do
    grep -Eq "$2" "$1" 2>/dev/null && return 0
    sleep 0.2
  done
  fail "no line like '$2' in $1 within $3 s: $(tail -n 5 "$1")"
}

stop_board_services() {
  stop_relay
  stop_board
}

# go_to_entry N: Up or Down until the boot menu's highlight is on entry N (the frame
# it looks at is grabbed into $f).
# The pointer goes to a corner first: a run that lets it go leaves it in the middle of
# the window, where it would hold a highlight against the keys.
go_to_entry() {
  local i
  xdotool mousemove --window "$gameWindow" 5 440
  sleep 0.2
  for i in $(seq 1 8); do
    [ "$(menu_highlight "$f")" = "$1" ] && return 0
    tap Up
  done
  fail "the menu highlight never reached entry $1"
}

# A daily run from the boot menu, flown into a gate: W held climbs off the hole's line.
fly_daily_run() {
  go_to_entry 3
  tap Return
  sleep 0.5
  press w 700
  wait_for_detected "$f"
}
