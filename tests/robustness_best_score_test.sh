#!/usr/bin/env bash
# The real game started over best-score files whose numbers do not fit a
# 32-bit integer, or whose only line is 10 MB long. Such a line is ignored like
# a malformed one. The boot menu shows the best that was read, compared with
# the game's own drawing of the expected value; where a reader that wrapped the
# number into an int would read a best above zero, a run detected at 0 sectors
# must still save over the -5 read before it.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"
source "$(dirname "$0")/lib/robustness.sh"

scratch_dir
f="$dir/frame.png"

write_case() { # NAME: writes that case's campaign_save.cfg into $dir/run
  local out="$dir/run/campaign_save.cfg"
  case $1 in
    zero) printf 'best_sectors=0\n' >"$out" ;;
    minus-five) printf 'best_sectors=-5\n' >"$out" ;;
    # 4294967295 would wrap to -1.
    wraps-below-zero) printf 'best_sectors=4294967295\n' >"$out" ;;
    # 99999999999 would wrap to 1215752191 and hide the -5 before it.
    wraps-above-zero) printf 'best_sectors=-5\nbest_sectors=99999999999\n' >"$out" ;;
    ten-megabyte-line) { printf 'best_sectors=-'; head -c 10000000 /dev/zero | tr '\0' '7'; } >"$out" ;;
    *) fail "no case $1" ;;
  esac
}

# start_case NAME: the game over that case's file, on the boot menu.
start_case() {
  rm -rf "$dir/run"
  mkdir -p "$dir/run"
  write_case "$1"
  # Seed 7's first gate leaves no way through at the middle or the top: a run is detected
  # there at 0 sectors whenever the climb of fly_into_a_gate begins, early or late.
  launch_game "$dir/game.log" sh -c 'cd "$1" && exec "$2" --seed 7' sh "$dir/run" "$DAZO_BIN"
  xdotool mousemove --window "$gameWindow" 5 5
  sleep 0.5
}

# best_shown FILE: the boot menu's "BEST : %04d SECTORS" line under the disk.
best_shown() {
  shot "$dir/menu.png"
  convert "$dir/menu.png" -crop 140x16+635+194 +repage "$1"
}

end_case() { # NAME
  close_game
  gamePid=""
  errors=$(game_log "$dir/game.log" | grep -E 'ERROR|runtime error|Sanitizer' || true)
  [ -z "$errors" ] || fail "$1: errors in the game's log: $errors"
}

# The two lines every case must look like, drawn by the game from clean files.
for ref in zero minus-five; do
  start_case "$ref"
  best_shown "$dir/$ref.png"
  end_case "$ref"
done
apart=$(differing_pixels "$dir/zero.png" "$dir/minus-five.png")
[ "$apart" -gt 20 ] || fail "the menu's best line looks the same for 0 and -5 ($apart)"

# case | the best it must show, as one of the references above
cases="
wraps-below-zero  zero
wraps-above-zero  minus-five
ten-megabyte-line zero
"
while read -r name shows; do
  [ -n "$name" ] || continue
  start_case "$name"
  best_shown "$dir/$name.png"
  difference=$(differing_pixels "$dir/$name.png" "$dir/$shows.png")
  [ "$difference" -lt $((apart / 4)) ] \
    || fail "$name: the menu's best line is not the one for $shows (difference $difference, the references differ by $apart)"
  if [ "$name" = wraps-above-zero ]; then
    # Detection at 0 beats the -5 that was read and saves it.
    tap Return
    sleep 1
    shot "$f"
    hud_shown "$f" || fail "$name: no HUD during the run"
    fly_into_a_gate "$f"
    sleep 0.3
    [ "$(head -c 100 "$dir/run/campaign_save.cfg")" = "best_sectors=0" ] \
      || fail "$name: after detection at 0 the file holds $(head -c 100 "$dir/run/campaign_save.cfg")"
  fi
  end_case "$name"
  echo "$name: read as $shows (difference $difference of $apart)"
done <<<"$cases"
echo "best-score lines out of range are ignored"
