#!/usr/bin/env bash
# Builds Dazo and prints its benchmark figures: whole-game frame time beside a
# reference frame and its split at 800 x 450 and 1280 x 720; at 800 x 450, 1280 x 720
# and 1920 x 1080 the frames per second a player gets with pacing on and the frame
# shown against the exact frame; what the idle screens cost; start-up by step, then
# each subsystem's own benchmark, and last the summary lines of the three sizes.
# Without a display it starts Xvfb (Mesa's software OpenGL). Sound is played into
# audio_pacer, which takes it at a sound card's pace (16-bit stereo, 44100 Hz), so
# start-up includes the synthesis and the mixing thread waits as it would on real
# hardware instead of spinning on ALSA's null device.
#   scripts/bench.sh            all figures
#   scripts/bench.sh soak [MIN] resident memory over a paced run (default 10 minutes)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DAZO_BENCH_BUILD:-$(bash "$root/scripts/build.sh" 2>/dev/null)}
xvfbScreen=1920x1080x24  # room for the 1920 x 1080 paced run
source "$root/scripts/lib/xvfb.sh"
if [ -z "${DISPLAY:-}" ]; then
  DAZO_BENCH_BUILD=$build exec xvfb-run -a -s "$xvfbServerArgs" bash "$0" "$@"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cat >"$scratch/.asoundrc" <<EOF
pcm.!default {
    type plug
    slave { pcm "paced"; format S16_LE; rate 44100; channels 2 }
}
pcm.paced {
    type file
    slave.pcm "null"
    file "|$build/audio_pacer"
    format "raw"
}
EOF
cd "$scratch"
# The benchmark's runs end in detections now and then; their result lines are noise here.
run() { HOME="$scratch" "$@" 2> >(grep -v -E '^(ALSA lib|INFO:)' >&2) | { grep -v '^run: ' || true; } | tee -a "$scratch/log"; }

if [ "${1:-}" = soak ]; then
  run "$build/frame_bench" soak "${2:-10}"
  exit 0
fi
run "$build/frame_bench" frames 800 450
run "$build/frame_bench" frames 1280 720
for size in "800 450" "1280 720" "1920 1080"; do
  run "$build/frame_bench" paced $size 30
  if [ "$size" != "800 450" ]; then run "$build/frame_bench" paced $size 30 full; fi
  run "$build/frame_bench" quality $size
done
run "$build/frame_bench" idle 800 450
run "$build/frame_bench" startup
for bench in tunnel_bench gate_bench player_bench audio_bench replay_bench; do
  echo "== $bench"
  run "$build/$bench"
done
echo "== summary"
grep -E '^(paced|quality|idle) ' "$scratch/log"
