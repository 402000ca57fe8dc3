#!/usr/bin/env bash
# The real game started over mangled settings files: binary garbage, a single
# 10 MB line, and numbers that do not fit a 32-bit integer. Each must start at
# once, in the window mode the readable lines ask for, and the setup screen
# must hold and save exactly the values the well-formed lines gave. A number
# out of range is ignored like any malformed line, so in each case below a
# reader that wrapped it into an int instead would flip a setting.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"
source "$(dirname "$0")/lib/robustness.sh"

scratch_dir

# 64 KiB of bytes 0 to 255, the same on every run.
garbage() { perl -e 'srand(7); print map { chr(int(rand(256))) } 1 .. 65536'; }

# A line of 10 MB: "fullscreen=" and ten million ones. The first 63-byte piece
# is far out of range, and every later piece starts with a digit, not a key.
huge_line() { printf 'fullscreen='; head -c 10000000 /dev/zero | tr '\0' '1'; printf '\n'; }

write_case() { # NAME: writes that case's settings.cfg into $dir/run
  local out="$dir/run/settings.cfg"
  case $1 in
    garbage) garbage >"$out" ;;
    garbage-around-a-line) { garbage; printf '\ninvertMouseY=1\n'; garbage; } >"$out" ;;
    ten-megabyte-line) huge_line >"$out" ;;
    out-of-range-windowed)
      printf 'fullscreen=99999999999\ninvertMouseY=1\ninvertMouseY=-4294967296\nmouseSensitivity=1.75\n' >"$out" ;;
    out-of-range-fullscreen)
      printf 'fullscreen=1\nfullscreen=4294967296\ninvertMouseY=4294967297\n' >"$out" ;;
    *) fail "no case $1" ;;
  esac
}

# case | window size | settings.cfg saved by the setup screen (fullscreen, invert, sensitivity)
cases="
garbage                 800x450   0 0 1.00
garbage-around-a-line   800x450   0 1 1.00
ten-megabyte-line       800x450   0 0 1.00
out-of-range-windowed   800x450   0 1 1.75
out-of-range-fullscreen 1280x720  1 0 1.00
"

while read -r name size full invert sensitivity; do
  [ -n "$name" ] || continue
  rm -rf "$dir/run"
  mkdir -p "$dir/run"
  write_case "$name"
  launch_game "$dir/game.log" sh -c 'cd "$1" && exec "$2"' sh "$dir/run" "$DAZO_BIN"
  wait_for_size "$size"
  xdotool mousemove --window "$gameWindow" 5 5
  sleep 0.5
  # Down to SETTINGS, open it and leave it at once: it saves what it holds.
  tap Down
  tap Return
  sleep 0.3
  tap Escape
  sleep 0.3
  expected=$(printf 'fullscreen=%s\ninvertMouseY=%s\nmouseSensitivity=%s\nmusicVolume=100\neffectsVolume=100\nreducedFlashing=0\nrenderScale=0\nghost=1\naimGuide=0\nboard=0\nboardUrl=\nplayerName=PILOT' "$full" "$invert" "$sensitivity")
  saved=$(head -c 200 "$dir/run/settings.cfg")
  [ "$saved" = "$expected" ] || fail "$name: the setup screen saved $(printf '%q' "$saved"), expected $(printf '%q' "$expected")"
  close_game
  gamePid=""
  errors=$(game_log "$dir/game.log" | grep -E 'ERROR|runtime error|Sanitizer' || true)
  [ -z "$errors" ] || fail "$name: errors in the game's log: $errors"
  echo "$name: started $size, loaded and saved $full $invert $sensitivity"
done <<<"$cases"
echo "mangled settings files: all ignored where unreadable, the rest loaded"
