#!/usr/bin/env bash
# The music and effects volumes, heard through ALSA as the audio capture test
# hears the game (a HOME of the test's own whose default device writes all it
# plays to a file, paced like a sound card). Three sessions, each with its own
# settings.cfg:
#  - 100 % / 100 %: the menu track's 55 Hz bass and the 600 Hz select blip of a
#    menu move; then, on the setup screen, MUSIC VOLUME is stepped down to 50 %
#    by keys while the track plays on, and the same bars of its next loop come
#    6 dB lower;
#  - 50 % / 50 %: the same bass and blip, each 6 dB below 100 %, within 1 dB;
#  - 0 % / 0 %: the menu, a menu move and the start of a run are all silence.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"
source "$(dirname "$0")/lib/audio.sh"

scratch_dir
cc -O2 -o "$dir/probe" "$(dirname "$0")/tools/audio_probe.c" -lm || fail "could not build the capture probe"
probe="$dir/probe"
export XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}"
trackSeconds=16  # the menu track's loop

# start_session NAME MUSIC EFFECTS: the game with its own capture and settings.
start_session() {
  local name=$1
  session="$dir/$name"
  capture="$session/capture.raw"
  mkdir -p "$session/home" "$session/run"
  printf 'fullscreen=0\ninvertMouseY=0\nmouseSensitivity=1.00\nmusicVolume=%d\neffectsVolume=%d\n' "$2" "$3" \
    >"$session/run/settings.cfg"
  capture_asoundrc "$session/home/.asoundrc" "$probe" "$capture"
  (cd "$session/run" && HOME="$session/home" exec stdbuf -oL -eL "$DAZO_BIN" >"$session/run/game.log" 2>&1) &
  gamePid=$!
  gameWindow=""
  for _ in $(seq 1 300); do
    gameWindow=$(xdotool search --name '^Dazo - Riruvu Derude$' 2>/dev/null | head -n 1 || true)
    [ -n "$gameWindow" ] && game_ready "$session/run/game.log" && [ -e "$capture.start" ] && break
    kill -0 "$gamePid" 2>/dev/null || fail "the game exited during start-up: $(tail -n 20 "$session/run/game.log")"
    sleep 0.1
  done
  [ -n "$gameWindow" ] || fail "no game window appeared"
  [ -e "$capture.start" ] || fail "the game played nothing into its sound device"
  xdotool mousemove --window "$gameWindow" 5 440
}

end_session() {
  kill "$gamePid" 2>/dev/null || true
  wait "$gamePid" 2>/dev/null || true
  gamePid=""
}

since_start() { awk -v now="$("$probe" now)" -v start="$(cat "$capture.start")" 'BEGIN { printf "%.3f", now - start }'; }
# Sleeps until the capture is SECONDS long.
wait_until() {
  while awk -v t="$(since_start)" -v u="$1" 'BEGIN { exit !(t < u) }'; do sleep 0.1; done
}
add() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }
db() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", 20 * log(a / b) / log(10) }'; }
# check_db WHAT LEVEL REFERENCE: LEVEL is 6 dB below REFERENCE, within 1 dB.
check_db() {
  local d
  d=$(db "$2" "$3")
  awk -v d="$d" 'BEGIN { exit !(d > -7.0 && d < -5.0) }' || fail "$1: $d dB ($2 against $3), expected -6 +- 1"
  echo "ok: $1: $d dB"
}

# The first sound of the capture: the menu track's first sample.
music_onset() {
  local t=-1
  for _ in $(seq 1 100); do
    t=$("$probe" onset "$capture")
    awk -v t="$t" 'BEGIN { exit !(t >= 0) }' && break
    sleep 0.1
  done
  awk -v t="$t" 'BEGIN { exit !(t >= 0) }' || fail "the boot menu stayed silent"
  echo "$t"
}

# The bass over the track's first two seconds of a loop, and the blip of a Down.
measure_menu() { # ONSET -> prints "bass blip"
  local onset=$1 bass downAt blip
  wait_until "$(add "$onset" 2.5)"
  bass=$("$probe" level "$capture" "$(add "$onset" 0.2)" 2.0 55)
  downAt=$(since_start)
  tap Down
  wait_until "$(add "$downAt" 1.2)"
  blip=$("$probe" peak "$capture" "$downAt" 1.0 600)
  echo "$bass $blip"
}

# Full volume, then the music stepped down to 50 % on the setup screen.
start_session full 100 100
onset=$(music_onset)
read -r bass100 blip100 < <(measure_menu "$onset")
echo "100 %: bass $bass100, blip $blip100"
tap Return        # SETTINGS
tap Up
tap Up            # EXTENDED SETUP, above [ SAVE & EXIT ]
tap Return        # MUSIC VOLUME
for _ in 1 2 3 4 5; do tap Left; done
changedAt=$(since_start)
awk -v c="$changedAt" -v o="$onset" -v n=$trackSeconds 'BEGIN { exit !(c < o + n) }' \
  || fail "the keys took until $changedAt s, past the track's loop"
# The music played on through the change...
playing=$("$probe" level "$capture" "$changedAt" 0.5 55)
wait_until "$(add "$onset" $((trackSeconds + 2)).5)"
end_session
silentFrom=$("$probe" silence "$capture")
[ "$silentFrom" = "-1.0000" ] || fail "the music stopped at $silentFrom s when its volume changed"
# ...and its next loop's first bars are 6 dB lower than the first loop's.
bassLive=$("$probe" level "$capture" "$(add "$onset" $trackSeconds.2)" 2.0 55)
check_db "MUSIC VOLUME stepped to 50 % while the track plays" "$bassLive" "$bass100"
echo "music level right after the change: $playing"

start_session half 50 50
onset=$(music_onset)
read -r bass50 blip50 < <(measure_menu "$onset")
end_session
echo "50 %: bass $bass50, blip $blip50"
check_db "music at 50 %" "$bass50" "$bass100"
check_db "effects at 50 %" "$blip50" "$blip100"

# Nothing at all: the menu, a move and a run, for six seconds.
start_session none 0 0
wait_until 2.0
tap Down
tap Up
tap Return
wait_until 6.0
end_session
length=$("$probe" length "$capture")
silentFrom=$("$probe" silence "$capture")
awk -v l="$length" 'BEGIN { exit !(l >= 6.0) }' || fail "the silent session's capture is only $length s"
[ "$silentFrom" = "0.0000" ] || fail "with both volumes at 0 the capture is not silent from $silentFrom s to its end"
echo "0 %: $length s of digital silence"
echo "volumes: 50 % is 6 dB down, 0 % is silent, a change is heard at once"
