#!/usr/bin/env bash
# Listens to the real game. The game is started with an ALSA configuration of
# this test's own (a HOME holding an .asoundrc whose default device writes all
# it plays to a file, paced like a sound card), then driven through the boot
# menu into a run that ends in detection. The captured audio must hold:
#  - the menu track on the boot menu (its 55 Hz bass, no game track);
#  - the 600 Hz select blip on a menu move, the 900 Hz confirm blip on ENCRYPT;
#  - the game track during the run (65 / 97.5 Hz bass, no menu track);
#  - on detection the crash, alone, and silence after it: both tracks stopped.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"
source "$(dirname "$0")/lib/audio.sh"

scratch_dir
mkdir -p "$dir/home" "$dir/run"
capture="$dir/capture.raw"

# A small helper for pacing and measuring, compiled here so the test needs
# nothing beyond the compiler that built the game.
cc -O2 -o "$dir/probe" "$(dirname "$0")/tools/audio_probe.c" -lm || fail "could not build the capture probe"
probe="$dir/probe"

# The test's own ALSA set-up, into the probe's capture.
capture_asoundrc "$dir/home/.asoundrc" "$probe" "$capture"

level() { "$probe" level "$capture" "$@"; }
peak() { "$probe" peak "$capture" "$@"; }
# Seconds since the capture started.
since_start() { awk -v now="$("$probe" now)" -v start="$(cat "$capture.start")" 'BEGIN { printf "%.3f", now - start }'; }
# check WHAT CONDITION (awk expression over the numbers given after it as a, b, c).
check() {
  local what=$1 cond=$2
  shift 2
  awk -v a="${1:-0}" -v b="${2:-0}" -v c="${3:-0}" "BEGIN { exit !($cond) }" \
    || fail "$what ($cond with a=${1:-} b=${2:-} c=${3:-})"
  echo "ok: $what (a=${1:-} b=${2:-} c=${3:-})"
}

# What reaches the capture of a synthesised level: the master volume of 0.8
# times raylib's centre pan (0.6875 per channel).
gain=0.55
menuBass=$(awk -v g=$gain 'BEGIN { print 0.3 * 14000 * g }')
blipPeak=$(awk -v g=$gain 'BEGIN { print 12000 * g }')

# Only the game sees the test's HOME; X access keeps working through XAUTHORITY.
# The log is line-buffered so that it can be read while the game runs.
export XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}"
(cd "$dir/run" && HOME="$dir/home" exec stdbuf -oL -eL "$DAZO_BIN" >"$dir/run/game.log" 2>&1) &
gamePid=$!
gameWindow=""
for _ in $(seq 1 300); do
  gameWindow=$(xdotool search --name '^Dazo - Riruvu Derude$' 2>/dev/null | head -n 1 || true)
  [ -n "$gameWindow" ] && game_ready "$dir/run/game.log" && break
  kill -0 "$gamePid" 2>/dev/null || fail "the game exited during start-up: $(tail -n 20 "$dir/run/game.log")"
  sleep 0.1
done
[ -n "$gameWindow" ] || fail "no game window appeared"
grep -q '^dazo [^ ]*: ready, .*, sound on$' "$dir/run/game.log" \
  || fail "the game found no audio device: $(grep -E 'AUDIO|ready' "$dir/run/game.log")"
xdotool mousemove --window "$gameWindow" 5 440
echo "game up at $(since_start) s of capture"

# Boot menu: nothing but the menu track, from the first sound of the capture.
# Its first 2.4 s carry the 55 Hz root.
musicStart=-1
for _ in $(seq 1 100); do
  musicStart=$("$probe" onset "$capture" 2>/dev/null || echo -1)
  [ "$musicStart" != "-1.0000" ] && [ "$musicStart" != "-1" ] && break
  sleep 0.1
done
awk -v t="$musicStart" 'BEGIN { exit !(t >= 0) }' || fail "the boot menu stayed silent"
echo "menu music from $musicStart s of capture, now at $(since_start) s"
sleep 2.5
menuFrom=$(awk -v t="$musicStart" 'BEGIN { print t + 0.2 }')
menu55=$(level "$menuFrom" 2.0 55)
menu65=$(level "$menuFrom" 2.0 65)
check "the menu track's 55 Hz bass plays on the boot menu" "a > 0.85 * b && a < 1.1 * b" "$menu55" "$menuBass"
check "no game-track bass on the boot menu" "b < 0.02 * a" "$menu55" "$menu65"

# A menu move: the 600 Hz select blip (12000 at 0.8), absent before it.
sleep 1.0
downAt=$(since_start)
press Down
sleep 1.5
before600=$(peak "$(awk -v t="$downAt" 'BEGIN { print t - 1.2 }')" 1.0 600)
blip600=$(peak "$downAt" 1.5 600)
check "a menu move plays the 600 Hz blip" "b > 0.7 * c && a < 0.1 * b" "$before600" "$blip600" "$blipPeak"

# Back to ENCRYPT and start a run: the 900 Hz confirm blip, then the game track.
press Up
sleep 1.0
enterAt=$(since_start)
press Return
sleep 3.0
before900=$(peak "$(awk -v t="$enterAt" 'BEGIN { print t - 0.9 }')" 0.8 900)
blip900=$(peak "$enterAt" 1.5 900)
check "ENCRYPT plays the 900 Hz confirm blip" "b > 0.7 * c && a < 0.1 * b" "$before900" "$blip900" "$blipPeak"
runFrom=$(awk -v t="$enterAt" 'BEGIN { print t + 1.0 }')
game65=$(level "$runFrom" 1.8 65)
game97=$(level "$runFrom" 1.8 97.5)
run55=$(level "$runFrom" 1.8 55)
run82=$(level "$runFrom" 1.8 82.5)
check "the game track's bass plays during the run" "a + b > 0.5 * c" "$game65" "$game97" "$menuBass"
check "the menu track stopped when the run started" "a < 0.1 * b" "$(awk -v x="$run55" -v y="$run82" 'BEGIN { print x + y }')" \
  "$(awk -v x="$game65" -v y="$game97" 'BEGIN { print x + y }')"

# Climb into a gate's rim until detection; the capture then falls silent.
xdotool keydown --window "$gameWindow" w
climbFrom=$(since_start)
silentFrom=-1
for _ in $(seq 1 240); do
  sleep 0.25
  silentFrom=$("$probe" silence "$capture")
  length=$("$probe" length "$capture")
  if awk -v s="$silentFrom" -v l="$length" 'BEGIN { exit !(s >= 0 && l - s > 1.0) }'; then break; fi
  silentFrom=-1
done
xdotool keyup --window "$gameWindow" w
[ "$silentFrom" != "-1" ] || fail "no detection silenced the game within a minute"
# Closing the game is the shell's business and checked elsewhere; this test
# only needed its sound.
kill "$gamePid" 2>/dev/null || true
wait "$gamePid" 2>/dev/null || true
gamePid=""

# The crash: 0.5 s of low-passed noise right before the silence (about 6750
# RMS at first, times the gain, fading), with no music under it; and game music
# just before the crash.
crashAt=$(awk -v s="$silentFrom" 'BEGIN { print s - 0.5 }')
crashRms=$("$probe" rms "$capture" "$crashAt" 0.1)
tailRms=$("$probe" rms "$capture" "$(awk -v s="$silentFrom" 'BEGIN { print s - 0.05 }')" 0.05)
under65=$(level "$crashAt" 0.45 65)
under97=$(level "$crashAt" 0.45 97.5)
beforeCrash=$(awk -v s="$crashAt" 'BEGIN { print s - 1.9 }')
pre65=$(level "$beforeCrash" 1.8 65)
pre97=$(level "$beforeCrash" 1.8 97.5)
check "the crash is loud and fades out" "a > 0.6 * 6750 * c && b < 0.05 * a" "$crashRms" "$tailRms" "$gain"
check "game music played up to the crash" "a + b > 0.5 * c" "$pre65" "$pre97" "$menuBass"
check "the crash is heard alone, both tracks stopped" "a + b < 0.15 * c" "$under65" "$under97" \
  "$(awk -v x="$pre65" -v y="$pre97" 'BEGIN { print x + y }')"
echo "capture checked: $length s long; climbing from $climbFrom s, silent from $silentFrom s"

# A picture of what was heard, beside the other tests' screenshots: the menu
# part up to 2 kHz, and the end of the run in full.
if command -v sox >/dev/null; then
  shots="$DAZO_BINARY_DIR/screenshots"
  mkdir -p "$shots"
  raw=(-t raw -r 44100 -e signed -b 16 -c 2 "$capture")
  sox "${raw[@]}" -n remix 1 trim 0 "$(awk -v t="$enterAt" 'BEGIN { print t + 3 }')" rate 4000 \
    spectrogram -x 1400 -y 400 -z 90 -t "boot menu: menu track, Down, Up, ENCRYPT, game track" \
    -o "$shots/audio_menu.png" || true
  sox "${raw[@]}" -n remix 1 trim "$(awk -v s="$silentFrom" 'BEGIN { print s - 3 }')" 4 \
    spectrogram -x 1200 -y 400 -z 90 -t "detection: game track, crash, silence" \
    -o "$shots/audio_detection.png" || true
fi
