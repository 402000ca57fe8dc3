#!/usr/bin/env bash
# A live run of a chosen seed, flown with real keys in a costly fullscreen window
# (drawn at full resolution, so frames run several steps each on a machine without
# a GPU), prints its "run:" line at detection, its final state's digest last; checking
# its last_run.replay without a window, and playing it back in the window, give the
# same numbers and digest. A damaged replay gets one line and status 1.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"
source "$(dirname "$0")/lib/robustness.sh"

scratch_dir
printf 'fullscreen=1\ninvertMouseY=0\nmouseSensitivity=1.00\n' >"$dir/settings.cfg"
log="$dir/game.log"

launch_game "$log" sh -c 'cd "$1" && exec "$2" --seed 14452 --full-resolution' sh "$dir" "$DAZO_BIN"
press Return 150
# Short taps to every side, until a gate catches the ship: where it stands when a
# gate is judged depends on every tap and on how the slow frames split the run's
# steps, so a check that strayed from the live run would not find the same end.
for _ in $(seq 1 600); do
  for key in Left Right Up Down; do
    press "$key" 60
    grep -q '^run: ' "$log" && break 2
    kill -0 "$gamePid" 2>/dev/null || fail "the game ended during the run: $(tail -n 5 "$log")"
  done
done
runLine=$(grep '^run: ' "$log" | head -n 1) || fail "no run: line after three minutes"
echo "live:     $runLine"
[[ "$runLine" =~ ^run:\ ([0-9]+)\ sectors,\ detected\ at\ step\ ([0-9]+),\ seed\ 14452,\ state\ [0-9a-f]{16}$ ]] \
  || fail "unexpected run line: $runLine"
step=${BASH_REMATCH[2]}
[ "$step" -gt 0 ] || fail "detected at step 0"
for _ in $(seq 1 50); do [ -s "$dir/last_run.replay" ] && break; sleep 0.1; done
[ -s "$dir/seed_14452_best.replay" ] || fail "the seed's best attempt was not kept"
close_game

# Checked without a window: no DISPLAY at all.
verified=$(env -u DISPLAY "$DAZO_BIN" --verify-replay "$dir/last_run.replay") \
  || fail "--verify-replay failed: $verified"
echo "verified: $verified"
[ "$verified" = "replay: ${runLine#run: }" ] || fail "--verify-replay says '$verified' after '$runLine'"

# Played back in the window, at its own pace, it ends the same and closes itself.
launch_game "$dir/replay.log" sh -c 'cd "$1" && exec "$2" --replay last_run.replay' sh "$dir" "$DAZO_BIN"
wait_game_exit 180
[ "$gameStatus" -eq 0 ] || fail "--replay ended with status $gameStatus: $(tail -n 5 "$dir/replay.log")"
played=$(grep '^replay: ' "$dir/replay.log") || fail "no replay: line from --replay"
echo "played:   $played"
[ "$played" = "$verified" ] || fail "--replay says '$played', --verify-replay '$verified'"
[ ! -e "$dir/best_run.replay" ] || [ "$(grep -c . "$dir/campaign_save.cfg")" -eq 1 ] \
  || fail "the playback wrote a save"

# Damaged: one line on stderr, status 1, whatever the damage.
head -c 60 "$dir/last_run.replay" >"$dir/cut.replay"
sed 's/^seed 14452$/seed 14453/' "$dir/last_run.replay" >"$dir/altered.replay"
for bad in cut altered missing; do
  status=0
  err=$(env -u DISPLAY "$DAZO_BIN" --verify-replay "$dir/$bad.replay" 2>&1 >/dev/null) || status=$?
  [ "$status" -eq 1 ] || fail "$bad replay: status $status"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$bad replay: more than one line: $err"
  echo "$bad: $err"
done
echo "replay: a live run at the machine's pace, its check and its playback agree"
