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

dir=$(mktemp -d)
gamePid=""
trap '[ -n "$gamePid" ] && kill -9 "$gamePid" 2>/dev/null; rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/run"
capture="$dir/capture.raw"

# A small helper for pacing and measuring, compiled here so the test needs
# nothing beyond the compiler that built the game.
cat >"$dir/probe.c" <<'EOF'
#define _POSIX_C_SOURCE 200809L
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define RATE 44100
#define FRAME_BYTES 4 /* S16_LE stereo */
#define PI 3.14159265358979323846

static double Now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

/* Copies stdin to a file no faster than a sound card plays it; the time of
   the first byte goes to FILE.start. */
static int Pace(const char *path)
{
    FILE *out = fopen(path, "wb");
    if (!out) return 1;
    char buf[RATE * FRAME_BYTES / 100];
    double start = -1.0;
    long long total = 0;
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, stdin)) > 0) {
        if (start < 0.0) {
            start = Now();
            char startPath[4096];
            snprintf(startPath, sizeof startPath, "%s.start", path);
            FILE *s = fopen(startPath, "w");
            if (s) { fprintf(s, "%.6f\n", start); fclose(s); }
        }
        fwrite(buf, 1, n, out);
        fflush(out);
        total += (long long)n;
        double delay = start + (double)total / (RATE * FRAME_BYTES) - Now();
        if (delay > 0) {
            struct timespec ts = {(time_t)delay, (long)((delay - (time_t)delay) * 1e9)};
            nanosleep(&ts, NULL);
        }
    }
    fclose(out);
    return 0;
}

/* The left channel of the capture, as doubles. */
static double *Load(const char *path, long *count)
{
    FILE *f = fopen(path, "rb");
    if (!f) { *count = 0; return NULL; }
    fseek(f, 0, SEEK_END);
    long frames = ftell(f) / FRAME_BYTES;
    fseek(f, 0, SEEK_SET);
    short *raw = malloc((size_t)frames * FRAME_BYTES + 4);
    frames = (long)fread(raw, FRAME_BYTES, (size_t)frames, f);
    fclose(f);
    double *left = malloc((size_t)frames * sizeof(double) + 8);
    for (long i = 0; i < frames; i++) left[i] = raw[2 * i];
    free(raw);
    *count = frames;
    return left;
}

/* Amplitude of one frequency over a stretch (Goertzel), in sample units. */
static double Level(const double *s, long from, long len, double hz)
{
    double c = 2.0 * cos(2.0 * PI * hz / RATE), s1 = 0.0, s2 = 0.0;
    for (long i = from; i < from + len; i++) {
        double s0 = s[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return 2.0 * sqrt(fabs(s1 * s1 + s2 * s2 - c * s1 * s2)) / len;
}

static double Rms(const double *s, long from, long len)
{
    double sum = 0.0;
    for (long i = from; i < from + len; i++) sum += s[i] * s[i];
    return sqrt(sum / len);
}

int main(int argc, char **argv)
{
    if (argc >= 2 && strcmp(argv[1], "now") == 0) { printf("%.6f\n", Now()); return 0; }
    if (argc == 3 && strcmp(argv[1], "pace") == 0) return Pace(argv[2]);
    long count = 0;
    double *s = (argc >= 3) ? Load(argv[2], &count) : NULL;
    if (!s) return 2;
    /* silence FILE: seconds from which the capture is digital silence to its end (-1 if its end is not). */
    if (strcmp(argv[1], "silence") == 0) {
        long i = count;
        while (i > 0 && s[i - 1] == 0.0) i--;
        printf("%.4f\n", i == count ? -1.0 : (double)i / RATE);
        return 0;
    }
    /* onset FILE: seconds to the first sound (-1 if none yet). */
    if (strcmp(argv[1], "onset") == 0) {
        long i = 0;
        while (i < count && s[i] == 0.0) i++;
        printf("%.4f\n", i == count ? -1.0 : (double)i / RATE);
        return 0;
    }
    if (strcmp(argv[1], "length") == 0) { printf("%.4f\n", (double)count / RATE); return 0; }
    if (argc < 5) return 2;
    long from = (long)(atof(argv[3]) * RATE), len = (long)(atof(argv[4]) * RATE);
    if (from < 0) { len += from; from = 0; }
    if (from + len > count) len = count - from;
    if (len <= 0) { printf("0\n"); return 0; }
    /* level FILE FROM LEN HZ: amplitude of HZ over the window. */
    if (strcmp(argv[1], "level") == 0 && argc == 6) {
        printf("%.1f\n", Level(s, from, len, atof(argv[5])));
    } else if (strcmp(argv[1], "peak") == 0 && argc == 6) {
        /* peak FILE FROM LEN HZ: the highest level of HZ over 20 ms steps of the window. */
        long step = RATE / 50;
        double best = 0.0;
        for (long at = from; at + step <= from + len; at += step / 2) {
            double l = Level(s, at, step, atof(argv[5]));
            if (l > best) best = l;
        }
        printf("%.1f\n", best);
    } else if (strcmp(argv[1], "rms") == 0) {
        printf("%.1f\n", Rms(s, from, len));
    } else {
        return 2;
    }
    return 0;
}
EOF
cc -O2 -o "$dir/probe" "$dir/probe.c" -lm || fail "could not build the capture probe"
probe="$dir/probe"

# The test's own ALSA set-up: the default device converts to 16-bit stereo at
# 44100 Hz and hands everything to the pacer, which writes it to the capture.
cat >"$dir/home/.asoundrc" <<EOF
pcm.!default {
    type plug
    slave {
        pcm "dazocapture"
        format S16_LE
        rate 44100
        channels 2
    }
}
pcm.dazocapture {
    type file
    slave.pcm "null"
    file "|$probe pace $capture"
    format "raw"
}
EOF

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
  [ -n "$gameWindow" ] && grep -q 'TIMER: Target time per frame' "$dir/run/game.log" && break
  kill -0 "$gamePid" 2>/dev/null || fail "the game exited during start-up: $(tail -n 20 "$dir/run/game.log")"
  sleep 0.1
done
[ -n "$gameWindow" ] || fail "no game window appeared"
grep -q 'AUDIO: Device initialized successfully' "$dir/run/game.log" \
  || fail "the game found no audio device: $(grep AUDIO "$dir/run/game.log")"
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
