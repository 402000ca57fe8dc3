#!/usr/bin/env bash
# The aim guide's tip and the ghost's arrow in the real game, by real keys, on seed 1,
# whose first gate a ship flown hands off passes and whose second it hits:
#  - a fresh player's first three runs end at gate 2 (1 sector each): no tip in them;
#    the fourth run starts with "TIP : AIM GUIDE IN SETUP" where the hint stands;
#  - the first run's record flies beside as the seed's ghost; steered hard left, the
#    ship leaves it out of the picture and an arrow in its colour points to it at
#    the right edge;
#  - with AIM GUIDE on (settings.cfg), the same seed's run, ring and arrow together,
#    is the README's picture; no tip once the guide is on.
# Screenshots go to $DAZO_BINARY_DIR/screenshots/aim_guide_*.png.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"

shots="$DAZO_BINARY_DIR/screenshots"
mkdir -p "$shots"
scratch_dir

# The tip's line, in the HUD's cyan where the first-run hint's steering line stands
# (the hint shows in the first run only: a gate is passed in it), or a band above it
# while the hint shows.
tip_level() { colour_level "$1" 250 376 300 24 0 220 255; }
tip_above_level() { colour_level "$1" 250 336 300 24 0 220 255; }
tip_shown() { [ "$(tip_level "$1")" -gt 40 ]; }
tip_absent() { # FILE RUN
  [ "$(tip_above_level "$1")" -lt 2 ] && { [ "$2" -eq 1 ] || [ "$(tip_level "$1")" -lt 2 ]; }
}
# The ghost's arrow and label along the window's right edge, in the ghost's colour.
arrow_level() { colour_level "$1" 650 0 150 450 0 191 229; }
arrow_shown() { [ "$(arrow_level "$1")" -gt 6 ]; }
# The HUD's score line: a run is under way.
hud_shown() { [ "$(colour_level "$1" 10 10 200 20 0 220 255)" -gt 20 ]; }

wait_for() { # WHAT FILE TEST...
  local what=$1 file=$2
  shift 2
  for _ in $(seq 1 100); do
    shot "$file"
    if "$@" "$file"; then return 0; fi
    sleep 0.1
  done
  fail "$what"
}
not_detected() { ! detected_shown "$1"; }
# A run's start: the detection screen gone and the HUD back.
wait_run_start() {
  wait_for "the run did not start ($1)" "$dir/start.png" not_detected
  wait_for "no HUD in the run ($1)" "$dir/start.png" hud_shown
}

mkdir -p "$dir/new"
start_game "$dir/new" --seed 1
xdotool mousemove --window "$gameWindow" 5 440
sleep 0.3
tap Return
for run in 1 2 3; do
  wait_run_start "run $run"
  tip_absent "$dir/start.png" "$run" || fail "the tip showed in run $run (level $(tip_level "$dir/start.png"))"
  wait_for_detected "$dir/detected.png"
  tap r
done
wait_run_start "run 4"
wait_for "no aim guide tip at the start of the fourth run" "$dir/tip.png" tip_shown
cp "$dir/tip.png" "$shots/aim_guide_tip.png"
echo "tip level $(tip_level "$dir/tip.png") in the fourth run"
# The ghost flies the first run's course down the middle; the ship goes left.
[ -n "$(ls "$dir/new"/*.replay 2>/dev/null)" ] || fail "no record of the seed's best to fly as its ghost"
xdotool keydown --window "$gameWindow" Left
wait_for "no arrow to the ghost out of the picture" "$dir/arrow.png" arrow_shown
xdotool keyup --window "$gameWindow" Left
cp "$dir/arrow.png" "$shots/aim_guide_ghost_arrow.png"
echo "arrow level $(arrow_level "$dir/arrow.png") with the ghost out of the picture"
close_game

# The guide on: the seed's run with its ghost, the ring on the gate and the arrow.
mkdir -p "$dir/guided"
cp "$dir/new"/*.replay "$dir/new/campaign_save.cfg" "$dir/guided/"
printf 'aimGuide=1\n' >"$dir/guided/settings.cfg"
start_game "$dir/guided" --seed 1
xdotool mousemove --window "$gameWindow" 5 440
sleep 0.3
tap Return
wait_run_start "the guided run"
xdotool keydown --window "$gameWindow" Left
wait_for "no arrow to the ghost in the guided run" "$dir/guided.png" arrow_shown
xdotool keyup --window "$gameWindow" Left
cp "$dir/guided.png" "$shots/aim_guide_run.png"
close_game
echo "aim guide: the tip after three short runs, the ghost's arrow, a guided run"
