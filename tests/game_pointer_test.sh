#!/usr/bin/env bash
# After a run the pointer is where it was when the run began, not at the window's
# centre: left off the rows, it must not come back resting on one, where it would hold
# the highlight against Up and Down. Checked after Escape from a run, after a
# detection and after Escape from the detection screen, by real keys.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"

scratch_dir

# The pointer's position in the window.
pointer_in_window() {
  local x y wx wy
  eval "$(xdotool getmouselocation --shell | grep -E '^(X|Y)=')"
  x=$X
  y=$Y
  read -r wx wy < <(xdotool getwindowgeometry "$gameWindow" | sed -n 's/.*Position: *\([0-9]*\),\([0-9]*\).*/\1 \2/p')
  echo "$((x - wx)) $((y - wy))"
}
expect_pointer() { # X Y WHAT
  local got
  for _ in $(seq 1 30); do
    got=$(pointer_in_window)
    [ "$got" = "$1 $2" ] && return 0
    sleep 0.1
  done
  fail "$3: the pointer is at $got in the window, expected $1 $2"
}

start_game "$dir"
# Off every row, and away from the window's centre (400, 225).
xdotool mousemove --window "$gameWindow" 700 60
sleep 0.3
tap Return   # ENCRYPT
sleep 1
tap Escape
expect_pointer 700 60 "Escape from a run"
expect_menu 0 "$dir/frame.png" "back on the menu"
tap Down
expect_menu 1 "$dir/frame.png" "Down moves the highlight after a run"
tap Up

# A run to its detection: steered nowhere, the ship meets a gate within seconds.
xdotool mousemove --window "$gameWindow" 650 420
sleep 0.3
tap Return
for _ in $(seq 1 300); do
  [ "$(red_level "$(shot "$dir/d.png"; echo "$dir/d.png")" 200 150 400 60)" -gt 20 ] && break
  sleep 0.2
done
expect_pointer 650 420 "the detection screen"
tap Escape
expect_pointer 650 420 "Escape from the detection screen"
expect_menu 0 "$dir/frame.png" "the menu after detection"
tap Down
expect_menu 1 "$dir/frame.png" "Down moves the highlight after a detection"
close_game
echo "pointer: back where each run began"
