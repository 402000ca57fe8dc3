#!/usr/bin/env bash
# A change of the window's size redraws the whole screen. The setup screen is toggled
# into fullscreen and back by real keys; after each toggle, once the picture has
# settled, it must be the same, pixel for pixel, as the same screen drawn whole (the
# highlight moved away and back, which draws every pixel again). A kept frame or a
# redraw by parts that missed the new size would leave the old picture, stretched or
# tiled, until something else on screen changed.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"

scratch_dir

# Takes shots into FILE until two in a row are the same: the screen has settled.
settled_shot() { # FILE
  local previous="$dir/previous.png"
  shot "$previous"
  for _ in $(seq 1 50); do
    sleep 0.2
    shot "$1"
    [ "$(compare -metric AE "$previous" "$1" null: 2>&1 || true)" = "0" ] && return 0
    cp "$1" "$previous"
  done
  fail "the screen never settled"
}
# The settled screen against the same screen drawn whole.
expect_whole() { # WHAT
  settled_shot "$dir/kept.png"
  tap Down
  tap Up
  settled_shot "$dir/whole.png"
  local differing
  differing=$(compare -metric AE "$dir/kept.png" "$dir/whole.png" null: 2>&1 || true)
  if [ "$differing" != "0" ]; then
    cp "$dir/kept.png" "${DAZO_BINARY_DIR:-/tmp}/resize_kept.png"
    cp "$dir/whole.png" "${DAZO_BINARY_DIR:-/tmp}/resize_whole.png"
    fail "$1: $differing pixels differ from the screen drawn whole (resize_kept.png, resize_whole.png)"
  fi
}

printf 'fullscreen=0\n' >"$dir/settings.cfg"
start_game "$dir"
xdotool mousemove --window "$gameWindow" 5 5  # off every row
sleep 0.3
tap Down
tap Return   # SETTINGS
sleep 0.5
for round in 1 2; do
  tap Return   # FULLSCREEN on
  wait_for_size 1280x720
  expect_whole "fullscreen on (round $round)"
  tap Return   # and off
  wait_for_size 800x450
  expect_whole "fullscreen off (round $round)"
done
close_game
echo "resize: every toggle redrew the whole screen"
