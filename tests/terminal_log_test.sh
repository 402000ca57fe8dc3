#!/usr/bin/env bash
# What the terminal shows of a start of the real game. By default: the game's own
# lines and raylib's warnings and errors, ending in the game's ready line, and not one
# of raylib's INFO lines or of ALSA's own "ALSA lib" messages. With --verbose: all of
# those as well. The test takes the sound card away itself (an ALSA configuration whose
# default device leads to a device that does not exist, and no PulseAudio or JACK
# server), so ALSA has its say and raylib its warning on any machine. A shot of the
# quiet start goes to $DAZO_BINARY_DIR/screenshots/terminal_log_menu.png.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"

shots="$DAZO_BINARY_DIR/screenshots"
mkdir -p "$shots"
scratch_dir
mkdir -p "$dir/home" "$dir/quiet" "$dir/verbose"
cat >"$dir/home/.asoundrc" <<'EOF'
pcm.!default { type plug slave.pcm "dazo_test_no_such_device" }
ctl.!default { type hw card 99 }
EOF
# Only the game sees the test's HOME; X access keeps working through XAUTHORITY.
export XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}"
without_sound() {
  HOME="$dir/home" PULSE_SERVER="unix:$dir/no-pulse-server" JACK_NO_START_SERVER=1 "$@"
}

# The quiet start: the menu comes up, and the log holds only the game's lines and
# raylib's warnings and errors.
without_sound start_game "$dir/quiet"
xdotool mousemove --window "$gameWindow" 5 440
expect_menu 0 "$dir/frame.png" "the quiet start shows the boot menu"
shot "$shots/terminal_log_menu.png"
close_game
log="$dir/quiet/game.log"
grep -q '^dazo [^ ]*: ready, 800 x 450, sound off (no sound device)$' "$log" \
  || fail "no ready line with the sound off: $(cat "$log")"
grep -q '^WARNING: AUDIO: Failed to initialize playback device' "$log" \
  || fail "raylib's warning about the missing sound device is not shown: $(cat "$log")"
! grep -n 'INFO:' "$log" || fail "raylib's INFO lines are shown without --verbose"
! grep -n '^ALSA lib' "$log" || fail "ALSA's messages are shown without --verbose"
others=$(grep -v -E '^(dazo( [^ ]*)?: |WARNING: |ERROR: )' "$log" || true)
[ -z "$others" ] || fail "lines that are neither the game's nor a warning or an error: $others"
echo "quiet: $(wc -l <"$log") lines: $(tr '\n' '|' <"$log")"

# --verbose: raylib's INFO lines and ALSA's messages come back, and the ready line stays.
without_sound start_game "$dir/verbose" --verbose
close_game
log="$dir/verbose/game.log"
game_ready "$log" || fail "no ready line with --verbose: $(tail -n 5 "$log")"
infos=$(grep -c 'INFO:' "$log" || true)
alsa=$(grep -c '^ALSA lib' "$log" || true)
grep -q 'INFO: Initializing raylib' "$log" || fail "--verbose does not show raylib's INFO lines ($infos of them)"
[ "$alsa" -gt 0 ] || fail "--verbose does not show ALSA's messages"
echo "verbose: $(wc -l <"$log") lines, $infos of raylib's INFO, $alsa of ALSA's"
