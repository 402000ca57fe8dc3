#!/usr/bin/env bash
# A key that goes down and up between two frames still counts as a press: on a slow
# machine or in a slow browser a short tap can fall inside one frame. Each tap below
# is one press and its release sent together, which the game reads in one frame. A
# click likewise: xdotool's press and release together, as a touchpad's tap-to-click.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"

scratch_dir

# Down and up in one go, with no time between them.
quick_tap() { xdotool key --window "$gameWindow" --delay 0 "$1"; }

start_game "$dir"
xdotool mousemove --window "$gameWindow" 5 5  # off every row
sleep 0.3
expect_menu 0 "$dir/frame.png" "the boot menu"
for entry in 1 2 3; do
  quick_tap Down
  expect_menu "$entry" "$dir/frame.png" "a quick tap of Down"
done
quick_tap Up
expect_menu 2 "$dir/frame.png" "a quick tap of Up"
# And P in a run, which pauses it: the pause's "PAUSED" is drawn in the HUD's cyan.
quick_tap Up
expect_menu 1 "$dir/frame.png" "a quick tap of Up, again"
quick_tap Up
expect_menu 0 "$dir/frame.png" "back on ENCRYPT"
xdotool mousemove --window "$gameWindow" 400 "$(menu_row_middle 1)"
expect_menu 1 "$dir/frame.png" "the pointer on SETTINGS"
# The game is held still while the press and the release arrive, so that both are
# read in one frame whatever the machine's speed. The setup page's title then shows
# where the menu has nothing above its own title.
shot "$dir/menu.png"
menuTitle=$(cyan_level "$dir/menu.png" 330 55 140 35)
kill -STOP "$gamePid"
xdotool click --window "$gameWindow" 1
sleep 0.1
kill -CONT "$gamePid"
setupTitle=$menuTitle
for _ in $(seq 1 200); do
  shot "$dir/setup.png"
  setupTitle=$(cyan_level "$dir/setup.png" 330 55 140 35)
  [ "$setupTitle" -gt $((menuTitle + 100)) ] && break
  sleep 0.1
done
[ "$setupTitle" -gt $((menuTitle + 100)) ] || fail "a quick click on SETTINGS did not open the setup screen (cyan $menuTitle, then $setupTitle)"
expect_setup 0 0 "$dir/frame.png" "a quick click on SETTINGS"
xdotool mousemove --window "$gameWindow" 5 5
quick_tap Escape
expect_menu 1 "$dir/frame.png" "back from the setup screen"
quick_tap Up
expect_menu 0 "$dir/frame.png" "back on ENCRYPT, once more"
quick_tap Return
sleep 1
shot "$dir/run.png"
running=$(cyan_level "$dir/run.png" 300 185 200 40)
quick_tap p
paused=$running
for _ in $(seq 1 200); do
  shot "$dir/p.png"
  paused=$(cyan_level "$dir/p.png" 300 185 200 40)
  [ "$paused" -gt $((running + 100)) ] && break
  sleep 0.1
done
[ "$paused" -gt $((running + 100)) ] || fail "a quick tap of P did not pause the run (cyan $running, then $paused)"
close_game
echo "tap: every quick tap counted"
