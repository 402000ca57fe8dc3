#!/usr/bin/env bash
# The setup screen's extended page in the real game, by real keys and clicks:
# opened from EXTENDED SETUP, every new row changed (the volumes by keys and by
# their ">" arrow, the switches by Enter, Right and a click, AIM GUIDE among
# them), MAIN SETUP back to the first page, the same page in fullscreen, and settings.cfg as Escape writes
# it. The game starts from a settings.cfg of the previous version (three lines),
# whose values it keeps; a second start reads the new lines back. Screenshots of
# both pages go to $DAZO_BINARY_DIR/screenshots for the README.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"

shots="$DAZO_BINARY_DIR/screenshots"
mkdir -p "$shots"
scratch_dir

park_mouse() { xdotool mousemove --window "$gameWindow" 5 440; sleep 0.3; }
# value_on PAGE ROW: whether the row's value shows in the colour of a setting that is on.
value_on() {
  local x y w h
  read -r x y w h < <(setup_row "$1" "$2")
  shot "$dir/value.png"
  [ "$(convert "$dir/value.png" -crop "80x$((h - 8))+530+$((y + 4))" +repage -fx '(g-r > 0.3) ? 1 : 0' \
    -format '%[fx:int(1000*mean)]' info:)" -gt 30 ]
}
# wait_value PAGE ROW on|off WHAT: until the row's value shows so, for up to 20 s.
wait_value() {
  local deadline=$((SECONDS + 20))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if value_on "$1" "$2"; then [ "$3" = on ] && return 0; else [ "$3" = off ] && return 0; fi
    sleep 0.2
  done
  fail "$4"
}

# settings.cfg as the previous version wrote it.
printf 'fullscreen=0\ninvertMouseY=1\nmouseSensitivity=1.50\n' >"$dir/settings.cfg"
start_game "$dir"
park_mouse
tap Down
tap Return
expect_setup 0 0 "$dir/frame.png" "the setup screen opens on its first row"
shot "$shots/setup_screen.png"

# EXTENDED SETUP (row 3) by a click; the pointer then rests on the new page's row 4
# until it is moved away.
click_at 300 "$(setup_row_middle 0 3)"
park_mouse
expect_setup 1 4 "$dir/frame.png" "the click opened the extended page under the pointer"
tap Up
tap Up
tap Up
tap Up
expect_setup 1 0 "$dir/frame.png" "Up to MUSIC VOLUME"
tap Left
tap Left
tap Left           # music 70 %
tap Down
for _ in 1 2 3 4 5; do tap Left; done   # effects 50 %
click_at 592 180   # ">" sits 8 pixels right of the value, which ends at 580: 60 %
park_mouse
expect_setup 1 1 "$dir/frame.png" "the arrow's click left the highlight on EFFECTS VOLUME"
tap Down
tap Return         # REDUCED FLASHING on
click_at 300 "$(setup_row_middle 1 3)"   # RENDER SCALE: FULL
park_mouse
tap Down
tap Left           # GHOST SHIP: from MINE back to OFF
expect_setup 1 4 "$dir/frame.png" "on GHOST SHIP"
shot "$shots/setup_extended.png"
if grep -q musicVolume "$dir/settings.cfg"; then fail "settings.cfg written before leaving the setup screen"; fi

# AIM GUIDE, below PLAYER NAME, by Enter; then MAIN SETUP goes back onto EXTENDED SETUP.
tap Down
tap Down
tap Down
expect_setup 1 7 "$dir/frame.png" "on AIM GUIDE"
wait_value 1 7 off "AIM GUIDE is not off by default"
tap Return
wait_value 1 7 on "Enter did not turn AIM GUIDE on"
tap Down
tap Return
expect_setup 0 3 "$dir/frame.png" "MAIN SETUP returned onto EXTENDED SETUP"

# The extended page in fullscreen, then windowed again.
tap Up
tap Up
tap Up
tap Return
wait_for_size 1280x720
tap Down
tap Down
tap Down
tap Return
sleep 0.5
shot "$shots/setup_extended_fullscreen.png"
tap Up
tap Up
tap Return         # MAIN SETUP
tap Up
tap Up
tap Up
tap Return         # FULLSCREEN off
wait_for_size 800x450
tap Escape
sleep 0.3
expected=$'fullscreen=0\ninvertMouseY=1\nmouseSensitivity=1.50\nmusicVolume=70\neffectsVolume=60\nreducedFlashing=1\nrenderScale=1\nghost=0\naimGuide=1\nboard=0\nboardUrl=\nplayerName=PILOT'
[ "$(cat "$dir/settings.cfg")" = "$expected" ] || fail "settings.cfg after Escape: $(cat "$dir/settings.cfg")"
close_game

# The new lines load: a setup screen left at once writes them back unchanged.
start_game "$dir"
park_mouse
tap Down
tap Return
tap Escape
sleep 0.3
[ "$(cat "$dir/settings.cfg")" = "$expected" ] || fail "settings.cfg did not survive a restart: $(cat "$dir/settings.cfg")"

# PLAYER NAME's edit starts from the name as it is, the cursor at its end: one key
# adds a letter to PILOT, BackSpace takes letters off its end; Escape keeps the name.
read -r namePage nameRow < <(setup_row_named "PLAYER NAME")
[ "$namePage" = 1 ] || fail "PLAYER NAME is not on the extended page"
tap Return
expect_setup 0 0 "$dir/frame.png" "the setup screen opens again on its first row"
click_at 300 "$(setup_row_middle 0 "$(setup_row_named "EXTENDED SETUP" | cut -d' ' -f2)")"
park_mouse
edit_name() { # KEYS...: PLAYER NAME clicked, the keys typed, Enter
  click_at 300 "$(setup_row_middle 1 "$nameRow")"
  park_mouse
  for key in "$@"; do tap "$key"; done
}
edit_name 2 Return
edit_name BackSpace BackSpace 7 Return
edit_name BackSpace X Escape   # dropped: the name stays PILO7
tap Escape
for _ in $(seq 1 100); do grep -q '^playerName=PILOT$' "$dir/settings.cfg" || break; sleep 0.1; done
grep -q '^playerName=PILO7$' "$dir/settings.cfg" || fail "the name's edit did not start from PILOT: $(grep playerName "$dir/settings.cfg")"
close_game
echo "setup: the extended page by keys and mouse, the file as written, the previous version's file kept, the name edited from where it stood"
