#!/usr/bin/env bash
# A key that goes down and up between two frames still counts as a press: on a slow
# machine or in a slow browser a short tap can fall inside one frame. Each tap below
# is one press and its release sent together, which the game reads in one frame.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"

dir=$(mktemp -d)
gamePid=""
trap '[ -n "$gamePid" ] && kill -9 "$gamePid" 2>/dev/null; rm -rf "$dir"' EXIT

# Which boot-menu entry is highlighted: the row whose middle is the most cyan.
menu_highlight() {
  local f="$dir/frame.png" best=-1 bestLevel=-100000 level i top height
  shot "$f"
  for i in 0 1 2 3; do
    read -r top height < <(menu_row "$i")
    level=$(cyan_level "$f" 350 "$top" 100 "$height")
    if [ "$level" -gt "$bestLevel" ]; then best=$i; bestLevel=$level; fi
  done
  echo "$best"
}
expect_menu() { # ENTRY WHAT
  local got
  for _ in $(seq 1 20); do
    got=$(menu_highlight)
    [ "$got" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2: menu highlight on entry $got, expected $1"
}
# Down and up in one go, with no time between them.
quick_tap() { xdotool key --window "$gameWindow" --delay 0 "$1"; }

start_game "$dir"
xdotool mousemove --window "$gameWindow" 5 5  # off every row
sleep 0.3
expect_menu 0 "the boot menu"
for entry in 1 2 3; do
  quick_tap Down
  expect_menu "$entry" "a quick tap of Down"
done
quick_tap Up
expect_menu 2 "a quick tap of Up"
# And P in a run, which pauses it: the pause's "PAUSED" is drawn in the HUD's cyan.
quick_tap Up
quick_tap Up
expect_menu 0 "back on ENCRYPT"
quick_tap Return
sleep 1
shot "$dir/run.png"
running=$(cyan_level "$dir/run.png" 300 185 200 40)
quick_tap p
paused=$running
for _ in $(seq 1 30); do
  shot "$dir/p.png"
  paused=$(cyan_level "$dir/p.png" 300 185 200 40)
  [ "$paused" -gt $((running + 100)) ] && break
  sleep 0.1
done
[ "$paused" -gt $((running + 100)) ] || fail "a quick tap of P did not pause the run (cyan $running, then $paused)"
close_game
echo "tap: every quick tap counted"
