#!/usr/bin/env bash
# The Windows build under Wine (tests/lib/wine.sh): a run takes the pointer and gives
# it back where it stood when the run began, not in the middle of the window where
# the capture kept it: after Escape from a run steered with the mouse, and after a
# run that ended in detection.
# The pointer is read from the X server, in window coordinates.
set -euo pipefail
source "$(dirname "$0")/lib/robustness.sh"
source "$(dirname "$0")/lib/wine.sh"

exe="$DAZO_BINARY_DIR/windows/dazo.exe"
[ -f "$exe" ] || fail "no $exe: windows_build_test builds it"
wine_start
f="$wineDir/frame.png"
mkdir -p "$wineDir/game"
cp "$exe" "$wineDir/game/dazo.exe"
exe="$wineDir/game/dazo.exe"
cd "$wineDir/game"

# The pointer's place in the game window, "X Y".
pointer_in_window() {
  local px py wx wy
  eval "$(xdotool getmouselocation --shell | sed -n 's/^X=/px=/p; s/^Y=/py=/p')"
  eval "$(xdotool getwindowgeometry --shell "$gameWindow" | sed -n 's/^X=/wx=/p; s/^Y=/wy=/p')"
  echo "$((px - wx)) $((py - wy))"
}
# expect_pointer X Y WHAT: the pointer comes to rest at X Y (a pixel either way).
expect_pointer() {
  local x y got
  for _ in $(seq 1 40); do
    read -r x y < <(pointer_in_window)
    got="$x $y"
    [ "${x#-}" -ge 0 ] && [ $((x - $1)) -ge -1 ] && [ $((x - $1)) -le 1 ] && [ $((y - $2)) -ge -1 ] &&
      [ $((y - $2)) -le 1 ] && { sleep 0.5; read -r x y < <(pointer_in_window); [ "$x $y" = "$got" ] && break; }
    sleep 0.25
  done
  echo "$3: the pointer is at $got"
  [ $((x - $1)) -ge -1 ] && [ $((x - $1)) -le 1 ] && [ $((y - $2)) -ge -1 ] && [ $((y - $2)) -le 1 ] \
    || fail "$3: the pointer came back to $x $y, not to $1 $2 where the run began"
}
# run_started: the HUD is up.
run_started() {
  for _ in $(seq 1 60); do
    shot "$f"
    hud_shown "$f" && return 0
    sleep 0.25
  done
  fail "no run started"
}

# Seed 14452's first gates leave the middle open: a run flown straight outlasts
# Wine's slow shots, and Escape ends it.
start_wine_game "$wineDir/game.log" "$wineDir/game.log" --console --seed 14452
xdotool mousemove --window "$gameWindow" 700 60
sleep 0.5
tap Return
run_started
# Steered with the mouse: the capture holds the pointer in the middle meanwhile.
for _ in 1 2 3 4 5 6; do
  xdotool mousemove_relative -- 15 5
  sleep 0.1
  xdotool mousemove_relative -- -15 -5
  sleep 0.1
done
tap Escape
expect_pointer 700 60 "Escape from a run steered with the mouse"

# A run left to end in detection: pointer in another place, nothing steered.
xdotool mousemove --window "$gameWindow" 90 400
sleep 0.5
tap Return
run_started
for _ in $(seq 1 600); do
  grep -q '^run: ' "$wineDir/game.log" && break
  sleep 0.1
done
grep -q '^run: ' "$wineDir/game.log" || fail "the run was never detected: $(tail -n 5 "$wineDir/game.log")"
expect_pointer 90 400 "the run's detection"
close_wine_game
echo "windows pointer: given back where the run began, after Escape and after detection"
