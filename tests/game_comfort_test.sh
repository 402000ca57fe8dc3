#!/usr/bin/env bash
# The first-run hint and the F3 readout in the real game, driven by real keys:
#  - a fresh directory (no best score): the first run shows how to steer at the
#    bottom of the screen;
#  - a directory whose campaign_save.cfg holds a best: no hint;
#  - F3 shows the readout in the top right corner and F3 again hides it, on the
#    boot menu and in a run.
# Screenshots go to $DAZO_BINARY_DIR/screenshots/comfort_*.png.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"

shots="$DAZO_BINARY_DIR/screenshots"
mkdir -p "$shots"
scratch_dir

# The hint's two lines, centred at the bottom of the 800 x 450 window.
hint_level() { colour_level "$1" 150 370 500 50 0 220 255; }
# The readout, in the top right corner.
readout_level() { colour_level "$1" 640 24 160 56 120 255 180; }

# Waits until a condition over fresh screenshots holds (the machine may be busy).
wait_for() { # WHAT FILE TEST...
  local what=$1 file=$2
  shift 2
  for _ in $(seq 1 60); do
    shot "$file"
    if "$@" "$file"; then return 0; fi
    sleep 0.2
  done
  fail "$what"
}
hint_shown() { [ "$(hint_level "$1")" -gt 15 ]; }
hint_absent() { [ "$(hint_level "$1")" -lt 2 ]; }
readout_shown() { [ "$(readout_level "$1")" -gt 15 ]; }
readout_absent() { [ "$(readout_level "$1")" -lt 2 ]; }

# A fresh directory: the first run shows the hint.
mkdir -p "$dir/fresh"
start_game "$dir/fresh"
xdotool mousemove --window "$gameWindow" 5 440
sleep 0.3
shot "$dir/menu.png"
readout_absent "$dir/menu.png" || fail "the readout is on before F3"
tap F3
wait_for "F3 did not show the readout on the boot menu" "$dir/menu_f3.png" readout_shown
cp "$dir/menu_f3.png" "$shots/comfort_readout_menu.png"
tap F3
wait_for "F3 again did not hide the readout" "$dir/menu_f3_off.png" readout_absent
tap Return
wait_for "no first-run hint at the start of a fresh player's run" "$dir/hint.png" hint_shown
cp "$dir/hint.png" "$shots/comfort_first_run_hint.png"
echo "hint level $(hint_level "$dir/hint.png") on a fresh directory"
tap F3
wait_for "F3 did not show the readout during a run" "$dir/run_f3.png" readout_shown
cp "$dir/run_f3.png" "$shots/comfort_readout_run.png"
close_game

# A player with a best score: no hint in the run.
mkdir -p "$dir/veteran"
printf 'best_sectors=3\n' >"$dir/veteran/campaign_save.cfg"
start_game "$dir/veteran"
tap Return
# The run is under way once the HUD's score line is drawn.
hud_shown() { [ "$(colour_level "$1" 10 10 240 20 0 220 255)" -gt 50 ]; }
wait_for "the run did not start" "$dir/veteran.png" hud_shown
hint_absent "$dir/veteran.png" || fail "the hint showed although a best exists (level $(hint_level "$dir/veteran.png"))"
readout_absent "$dir/veteran.png" || fail "the readout is on by default in a new session"
cp "$dir/veteran.png" "$shots/comfort_no_hint.png"
close_game

echo "comfort: the hint for a fresh player only, F3 toggles the readout"
