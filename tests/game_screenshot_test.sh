#!/usr/bin/env bash
# F12 saves the window's picture on each screen that waits for the player, where most
# frames are neither drawn nor presented: the boot menu left alone (its parts move 12
# times a second, the frames between are skipped), the setup screen with no moving part
# highlighted and a paused run (both presented only every quarter of a second). A held
# press and a quick tap, down and up in one go, each give one file, screenshot000.png,
# 001 and so on, in the working directory; each file is the picture on the screen, as
# the X server shows the window right after.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"
source "$(dirname "$0")/lib/robustness.sh"

scratch_dir
mkdir -p "$dir/run"
log="$dir/game.log"
shots="$DAZO_BINARY_DIR/screenshots"
mkdir -p "$shots"
taken=0

# Down and up in one go, with no time between them.
quick_tap() { xdotool key --window "$gameWindow" --delay 0 "$1"; }

# wait_for_shot FILE WHAT: until FILE is a whole 800 x 450 PNG (raylib creates the
# file before it has written it).
wait_for_shot() {
  for _ in $(seq 1 200); do
    if [ "$(identify -format '%wx%h' "$1" 2>/dev/null)" = 800x450 ] && convert "$1" null: 2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  fail "$2: no whole 800 x 450 $(basename "$1") in the working directory: $(ls -A "$dir/run")"
}

# check_shot KEYS WHAT: F12 given as KEYS (press or quick_tap), then the next numbered
# file must appear and show what the window shows: against a grab of the window taken
# after it, at most a few per cent of its pixels differ (a menu's moving parts), and it
# is not darker than the grab (a black or unfinished picture would be).
check_shot() {
  local how=$1 what=$2 name differ shotLight grabLight
  name=$(printf 'screenshot%03d.png' "$taken")
  if [ "$how" = quick ]; then quick_tap F12; else press F12; fi
  wait_for_shot "$dir/run/$name" "$what"
  taken=$((taken + 1))
  shot "$dir/grab.png"
  differ=$(differing_pixels "$dir/run/$name" "$dir/grab.png")
  shotLight=$(brightness "$dir/run/$name" 0 0 800 450)
  grabLight=$(brightness "$dir/grab.png" 0 0 800 450)
  cp "$dir/run/$name" "$shots/f12_$(echo "$what" | tr ' ,' '__').png"
  [ "$differ" -lt 9000 ] || fail "$what: $name differs from the window in $differ of 360000 pixels"
  [ "$grabLight" -gt 20 ] || fail "$what: the window itself is dark (brightness $grabLight)"
  [ "$shotLight" -gt $((grabLight * 9 / 10)) ] \
    || fail "$what: $name is darker than the window (brightness $shotLight against $grabLight)"
  echo "$what: $name is the window's picture ($differ pixels differ, brightness $shotLight against $grabLight)"
}

# Seed 14452's first three gates leave the middle of the tunnel open: flown straight,
# as here, a run lasts long enough to pause it.
launch_game "$log" sh -c 'cd "$1" && exec "$2" --seed 14452' sh "$dir/run" "$DAZO_BIN"
xdotool mousemove --window "$gameWindow" 5 5  # off every row: nothing but the parts moves
expect_menu_soon() { # ENTRY WHAT
  for _ in $(seq 1 100); do
    [ "$(menu_highlight "$dir/m.png")" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2: the boot menu does not show entry $1 highlighted"
}
expect_menu_soon 0 "start"

check_shot press "boot menu, a held press"
check_shot quick "boot menu, a quick tap"

# The setup screen: Down to SETTINGS, Enter; its first row is highlighted, which has no
# moving part.
tap Down
tap Return
for _ in $(seq 1 100); do
  shot "$dir/s.png"
  setup_shown "$dir/s.png" && break
  sleep 0.1
done
setup_shown "$dir/s.png" || fail "Enter on SETTINGS did not open the setup screen"
check_shot press "setup screen, a held press"
check_shot quick "setup screen, a quick tap"
tap Escape
expect_menu_soon 1 "Escape from the setup screen"

# A paused run.
tap Up
tap Return
for _ in $(seq 1 100); do
  shot "$dir/r.png"
  hud_shown "$dir/r.png" && break
  sleep 0.1
done
hud_shown "$dir/r.png" || fail "Enter on ENCRYPT started no run"
tap p
wait_paused "$dir/p.png" "P"
check_shot press "paused run, a held press"
check_shot quick "paused run, a quick tap"

# One file a press, none more.
close_game
count=$(find "$dir/run" -maxdepth 1 -name 'screenshot*.png' | wc -l)
[ "$count" = "$taken" ] || fail "$taken presses of F12 left $count screenshots: $(ls -A "$dir/run")"
echo "screenshot: F12 saved the picture on every waiting screen, $taken files"
