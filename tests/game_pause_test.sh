#!/usr/bin/env bash
# The pause of a run in the real game, driven by real keys: P pauses and resumes;
# a second window of the test's own taking the keyboard focus pauses the run, and
# giving the focus back leaves it paused until P; Escape from the pause goes to
# the boot menu. While paused the picture holds still.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"
source "$(dirname "$0")/lib/robustness.sh"

dir=$(mktemp -d)
gamePid=""
focusPid=""
trap '[ -n "$focusPid" ] && kill "$focusPid" 2>/dev/null; [ -n "$gamePid" ] && kill -9 "$gamePid" 2>/dev/null; rm -rf "$dir"' EXIT
mkdir -p "$dir/run"
log="$dir/game.log"

# Two shots half a second apart; prints how many pixels changed.
motion() {
  shot "$dir/a.png"
  sleep 0.5
  shot "$dir/b.png"
  differing_pixels "$dir/a.png" "$dir/b.png"
}

expect_paused() { # WHAT
  wait_paused "$dir/p.png" "$1"
  local moved
  moved=$(motion)
  [ "$moved" -eq 0 ] || fail "$1: the paused picture changed in $moved pixels"
  paused_shown "$dir/b.png" || fail "$1: the overlay went away"
  hud_shown "$dir/b.png" || fail "$1: no score over the paused run"
  echo "$1: paused, the picture still"
}

expect_flying() { # WHAT
  local moved
  moved=$(motion)
  paused_shown "$dir/b.png" && fail "$1: still paused"
  hud_shown "$dir/b.png" || fail "$1: no HUD"
  [ "$moved" -gt 2000 ] || fail "$1: the picture stands still ($moved pixels changed)"
  echo "$1: flying, $moved pixels changed in half a second"
}

# Each stage plays a fresh run and keeps its flying short, so that it is done before
# the fourth gate.
start_run() { # WHAT
  tap Return
  sleep 0.3
  shot "$dir/r.png"
  hud_shown "$dir/r.png" || fail "$1: no run started"
}

# A run keeps its own time, so the first gate comes 3.5 s into it on any machine.
# Seed 14452's first three gates leave the middle of the tunnel open: flown straight,
# as here, a run goes on for twelve seconds.
launch_game "$log" sh -c 'cd "$1" && exec "$2" --seed 14452' sh "$dir/run" "$DAZO_BIN"
xdotool mousemove --window "$gameWindow" 5 5
sleep 0.5

# P pauses; Escape from the pause goes to the boot menu.
start_run "first run"
expect_flying "the run"
tap p
expect_paused "P"
cp "$dir/b.png" "$DAZO_BINARY_DIR/pause_real_800x450.png" 2>/dev/null || true
tap Escape
sleep 0.3
expect_menu 0 "$dir/m.png" "Escape from the pause"

# P pauses and P resumes.
start_run "second run"
tap p
expect_paused "P at the start of a run"
tap p
expect_flying "P again"
tap Escape
sleep 0.3
expect_menu 0 "$dir/m.png" "Escape from the second run"

# Another window takes the focus; when it comes back, the run waits for P.
start_run "third run"
[ "$(xdotool getwindowfocus)" = "$gameWindow" ] || fail "the game did not have the focus to begin with"
"$X11_FOCUS" >"$dir/focus.out" &
focusPid=$!
for _ in $(seq 1 100); do
  [ -s "$dir/focus.out" ] && break
  sleep 0.1
done
[ -s "$dir/focus.out" ] || fail "the second window never got the focus"
[ "$(xdotool getwindowfocus)" != "$gameWindow" ] || fail "the game kept the focus"
expect_paused "focus taken by another window"
kill "$focusPid"
wait "$focusPid" 2>/dev/null || true
focusPid=""
xdotool windowfocus "$gameWindow"
sleep 0.5
[ "$(xdotool getwindowfocus)" = "$gameWindow" ] || fail "the game did not get the focus back"
expect_paused "focus given back"
tap p
expect_flying "P after the focus came back"
tap Escape
sleep 0.3
expect_menu 0 "$dir/m.png" "Escape from the third run"
choose_exit
expect_clean_log "$log" "warnings in the game's log"
echo "paused and resumed by P, by a focus change, and left by Escape"
