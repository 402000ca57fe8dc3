#!/usr/bin/env bash
# The real game started in a working directory it cannot write to: it must
# read both files, play, skip both saves without a trace and end with status 0.
# The directory is made read-only by a read-only bind mount inside a mount
# namespace of the game's own (as root, file modes alone would not stop a
# write); the test watches the same directory from outside, where it stays
# writable. Without the rights to make such a mount the test says so and skips.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"
source "$(dirname "$0")/lib/robustness.sh"

scratch_dir
mkdir -p "$dir/ro"
settingsBefore=$'fullscreen=0\ninvertMouseY=1\nmouseSensitivity=1.50'
printf '%s\n' "$settingsBefore" >"$dir/ro/settings.cfg"
# A best below zero: detection at 0 sectors beats it and tries to save.
printf 'best_sectors=-5\n' >"$dir/ro/campaign_save.cfg"

# Runs its arguments in a new mount namespace with DIR bound read-only onto
# itself and as the working directory. Exit status 97: the mount was made but
# still takes writes; anything else before the exec: no mount could be made.
readonlyRun='
  dir=$1; shift
  mount --bind "$dir" "$dir" && mount -o remount,bind,ro "$dir" && cd "$dir" || exit 96
  if touch .write-probe 2>/dev/null; then exit 97; fi
  exec "$@"'
if ! unshare -m --propagation private sh -c "$readonlyRun" sh "$dir/ro" true 2>/dev/null; then
  echo "SKIP: no read-only mount can be made here (needs root or CAP_SYS_ADMIN and unshare)"
  exit 0
fi

log="$dir/game.log"
f="$dir/frame.png"
launch_game "$log" unshare -m --propagation private sh -c "$readonlyRun" sh "$dir/ro" "$DAZO_BIN"
xdotool mousemove --window "$gameWindow" 5 440
sleep 1

# The settings were read (the inverted axis shows "[ ON  ]"); leaving the
# setup screen tries to save them.
expect_menu 0 "$f" "start"
tap Down
tap Return
sleep 0.3
shot "$f"
setup_shown "$f" || fail "Enter on SETTINGS did not open the setup screen"
setup_row_on "$f" 1 || fail "settings.cfg was not read: the inverted axis shows off"
setup_row_on "$f" 0 && fail "fullscreen shows on"
tap Down
tap Right  # invert the mouse axis: the save below would change the file
tap Escape
sleep 0.3
expect_menu 1 "$f" "Escape from the setup screen returns to the menu"

# A run to detection, which tries to save the new best; then a second run.
tap Up
tap Return
sleep 1.5
shot "$f"
hud_shown "$f" || fail "no HUD during the run"
fly_into_a_gate "$f"
sleep 0.3
tap r
sleep 1
shot "$f"
detected_shown "$f" && fail "R did not start a new run"
hud_shown "$f" || fail "no HUD in the second run"
tap Escape
sleep 0.3
expect_menu 0 "$f" "Escape from the run returns to the menu"
choose_exit

[ "$(cat "$dir/ro/settings.cfg")" = "$settingsBefore" ] \
  || fail "settings.cfg changed in a read-only directory: $(cat "$dir/ro/settings.cfg")"
[ "$(cat "$dir/ro/campaign_save.cfg")" = "best_sectors=-5" ] \
  || fail "campaign_save.cfg changed in a read-only directory: $(cat "$dir/ro/campaign_save.cfg")"
others=$(cd "$dir/ro" && ls -A | grep -v -x -e settings.cfg -e campaign_save.cfg || true)
[ -z "$others" ] || fail "files left in the read-only directory: $others"
warnings=$(game_log "$log" | grep -E 'ERROR|runtime error|Sanitizer' || true)
[ -z "$warnings" ] || fail "errors in the game's log: $warnings"
echo "read-only working directory: settings and best score read, saves skipped, clean exit"
