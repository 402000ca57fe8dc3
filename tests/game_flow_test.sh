#!/usr/bin/env bash
# Plays the real game from the boot menu to "EXIT" with real keys and clicks:
# menu navigation by keys and mouse, every setup option, a run abandoned with
# Escape, detection, retry, and the best-score file at each step. Saves the four
# screens the README shows into $DAZO_BINARY_DIR/screenshots.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"

shots="$DAZO_BINARY_DIR/screenshots"
mkdir -p "$shots"
scratch_dir

# The window is 800 x 450 unless fullscreen; every position below is at that size.

# Climbs for a moment with W, off the line of the hole, and waits for "DETECTED".
fly_into_a_gate() {
  press w 500
  wait_for_detected "$dir/frame.png"
}

best_file() { cat "$dir/campaign_save.cfg" 2>/dev/null || echo "<missing>"; }

# A best score below zero: any detection beats it, so a write that must not
# happen would show.
printf 'best_sectors=-5\n' >"$dir/campaign_save.cfg"

# A run keeps its own time, so a random seed's first gate may come 3.5 s into it,
# before a busy machine has taken the screenshots below. Seed 14452's first three
# gates leave the middle of the tunnel open: flown straight, a run goes on for 12 s.
start_game "$dir" --seed 14452
xdotool mousemove --window "$gameWindow" 5 440
sleep 1.5

# Boot menu: keys, wrap-around, hover and click.
expect_menu 0 "$dir/frame.png" "start"
tap Down
expect_menu 1 "$dir/frame.png" "Down"
tap Up
tap Up
expect_menu 4 "$dir/frame.png" "Up twice wraps from SETTINGS past ENCRYPT to DAILY BOARD"
tap Up
expect_menu 3 "$dir/frame.png" "Up from DAILY BOARD to DAILY RUN"
tap Up
expect_menu 2 "$dir/frame.png" "Up from DAILY RUN to EXIT"
tap Down
tap Down
tap Down
expect_menu 0 "$dir/frame.png" "Down three times wraps from EXIT past the daily rows to ENCRYPT"
xdotool mousemove --window "$gameWindow" 400 "$(menu_row_middle 1)"
sleep 0.3
expect_menu 1 "$dir/frame.png" "hover over SETTINGS"
tap Down
expect_menu 1 "$dir/frame.png" "the hover holds the highlight against Down"
click_at 400 "$(menu_row_middle 1)"  # SETTINGS

# Setup screen: every option, by keys and by mouse.
xdotool mousemove --window "$gameWindow" 5 440
sleep 0.3
expect_setup 0 0 "$dir/frame.png" "the setup screen opens on its first row"
tap Return
wait_for_size 1280x720
click_at 640 "$(setup_row_middle 0 0 1280 720)"  # FULLSCREEN, at 1280 x 720
wait_for_size 800x450
xdotool mousemove --window "$gameWindow" 5 440
sleep 0.3
tap Up
expect_setup 0 4 "$dir/frame.png" "Up wraps to SAVE & EXIT"
tap Down
tap Down
expect_setup 0 1 "$dir/frame.png" "Down wraps to the first row"
tap Right  # invert the mouse axis
tap Down
tap Right
tap Right
tap Left  # 1.25
click_at 592 230  # ">" sits 8 pixels right of the value, which ends at 580: 1.50
xdotool mousemove --window "$gameWindow" 5 440
sleep 0.3
expect_setup 0 2 "$dir/frame.png" "the click left the highlight on sensitivity"
shot "$shots/setup_screen.png"
[ ! -e "$dir/settings.cfg" ] || fail "settings.cfg written before leaving the setup screen"
tap Escape
sleep 0.3
expected=$'fullscreen=0\ninvertMouseY=1\nmouseSensitivity=1.50\nmusicVolume=100\neffectsVolume=100\nreducedFlashing=0\nrenderScale=0\nghost=1\naimGuide=0\nboard=0\nboardUrl=\nplayerName=PILOT'
[ "$(cat "$dir/settings.cfg")" = "$expected" ] \
  || fail "settings.cfg after Escape: $(cat "$dir/settings.cfg")"
expect_menu 1 "$dir/frame.png" "back on the menu, the highlight stays on SETTINGS"
tap Escape
kill -0 "$gamePid" 2>/dev/null || fail "Escape on the menu closed the game"
expect_menu 1 "$dir/frame.png" "Escape on the menu does nothing"

# A run left with Escape saves no score.
tap Up
tap Return
sleep 2
shot "$dir/run.png"
[ "$(cyan_level "$dir/run.png" 10 10 240 20)" -gt 100 ] || fail "no HUD score line during the run"
tap Escape
sleep 0.3
expect_menu 0 "$dir/frame.png" "Escape from a run returns to the menu"
[ "$(best_file)" = "best_sectors=-5" ] || fail "Escape from a run wrote the best score: $(best_file)"

# Detection, the "DETECTED" screen, then retry with R and leave that run with Escape.
tap Return
fly_into_a_gate
sleep 0.3
shot "$shots/detected.png"
# Whatever the score, it beats -5 and is written at once.
best_file | grep -qx 'best_sectors=[0-9]\+' || fail "detection did not save the best score: $(best_file)"
detected_shown "$shots/detected.png" || fail "no DETECTED title"
tap r
sleep 1.5
shot "$dir/retry.png"
cp "$dir/retry.png" "$shots/run.png"
[ "$(red_level "$dir/retry.png" 250 165 300 40)" -lt 5 ] || fail "R did not leave the detection screen"
[ "$(cyan_level "$dir/retry.png" 10 10 240 20)" -gt 100 ] || fail "no HUD after R"
tap Escape
sleep 0.3
expect_menu 0 "$dir/frame.png" "Escape from the retried run returns to the menu"
shot "$shots/boot_menu.png"

# "EXIT" ends the program with status 0.
tap Up
tap Up
tap Up
expect_menu 2 "$dir/frame.png" "Up three times, past DAILY BOARD and DAILY RUN, to EXIT"
press_final Return
status=0
for _ in $(seq 1 100); do
  kill -0 "$gamePid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$gamePid" 2>/dev/null && fail "EXIT did not end the game"
wait "$gamePid" || status=$?
gamePid=""
[ "$status" -eq 0 ] || fail "EXIT ended the game with status $status"

# Closing the window mid-run saves nothing either.
printf 'best_sectors=-5\n' >"$dir/campaign_save.cfg"
start_game "$dir"
tap Return
sleep 1
close_game
gamePid=""
[ "$(best_file)" = "best_sectors=-5" ] || fail "closing the window mid-run wrote the best score: $(best_file)"
grep -q 'fullscreen=0' "$dir/settings.cfg" || fail "settings.cfg lost"

echo "game flow: menu, setup, run, detection, retry and exit all behave"
