#!/usr/bin/env bash
# The real game on a machine without any sound device: it must start, show
# every screen, play a run through detection and retry, and end with status 0
# through "EXIT", silently. The test takes the sound card away itself (an ALSA
# configuration whose default device is a card that does not exist, and no
# PulseAudio or JACK server), so it means the same on a machine that has one.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"
source "$(dirname "$0")/lib/robustness.sh"

scratch_dir
mkdir -p "$dir/home" "$dir/run"
cat >"$dir/home/.asoundrc" <<'EOF'
pcm.!default { type hw card 99 }
ctl.!default { type hw card 99 }
EOF
# A best score below zero, so that detection at 0 sectors saves a new best.
printf 'best_sectors=-5\n' >"$dir/run/campaign_save.cfg"
log="$dir/game.log"
f="$dir/frame.png"

# Seed 7's first gate leaves no way through at the middle or the top: the run below is
# detected there at 0 sectors whenever the climb of fly_into_a_gate begins, early or late.
launch_game "$log" env HOME="$dir/home" PULSE_SERVER="unix:$dir/no-pulse-server" \
  JACK_NO_START_SERVER=1 sh -c 'cd "$1" && exec "$2" --seed 7' sh "$dir/run" "$DAZO_BIN"
xdotool mousemove --window "$gameWindow" 5 440
sleep 1

grep -q 'WARNING: AUDIO: Failed to initialize playback device' "$log" \
  || fail "the game found a sound device after all: $(grep 'AUDIO' "$log" || true)"

# The boot menu and the setup screen.
expect_menu 0 "$f" "start"
tap Down
expect_menu 1 "$f" "Down"
tap Return
sleep 0.3
shot "$f"
setup_shown "$f" || fail "Enter on SETTINGS did not open the setup screen"
tap Down
tap Right  # invert the mouse axis
tap Escape
sleep 0.3
expected=$'fullscreen=0\ninvertMouseY=1\nmouseSensitivity=1.00\nmusicVolume=100\neffectsVolume=100\nreducedFlashing=0\nrenderScale=0\nghost=1\naimGuide=0\nboard=0\nboardUrl=\nplayerName=PILOT'
[ "$(cat "$dir/run/settings.cfg" 2>/dev/null)" = "$expected" ] \
  || fail "settings.cfg after leaving the setup screen: $(cat "$dir/run/settings.cfg" 2>/dev/null)"
expect_menu 1 "$f" "back on the menu"

# A run, detection, retry and the way back to the menu.
tap Up
tap Return
sleep 1.5
shot "$f"
hud_shown "$f" || fail "no HUD during the run"
[ "$(brightness "$f" 0 60 800 390)" -gt 20 ] || fail "the tunnel is not drawn"
fly_into_a_gate "$f"
[ "$(cat "$dir/run/campaign_save.cfg" 2>/dev/null)" = "best_sectors=0" ] \
  || fail "detection did not write the best score: $(cat "$dir/run/campaign_save.cfg" 2>/dev/null)"
tap r
sleep 1
shot "$f"
detected_shown "$f" && fail "R did not start a new run"
hud_shown "$f" || fail "no HUD in the second run"
tap Escape
sleep 0.3
expect_menu 0 "$f" "Escape from the run returns to the menu"
choose_exit

# Only the missing device may be reported, and nothing may have crashed.
expect_clean_log "$log" "unexpected warnings without a sound device"
echo "no audio device: menu, setup, run, detection, retry and exit all work, silently"
