#!/usr/bin/env bash
# Builds Dazo and prints its benchmark figures: whole-game frame time beside a
# reference frame and its split at 800 x 450 and 1280 x 720; at 800 x 450, 1280 x 720
# and 1920 x 1080 the frames per second a player gets with pacing on and the frame
# shown against the exact frame; what the idle screens cost; start-up by step, then
# each subsystem's own benchmark, the browser build's run, its floor and a bare canvas
# in headless chromium (its own test's figures; skipped when emscripten or chromium is
# missing), and last the summary lines of the three sizes.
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
run "$build/frame_bench" frames 1920 1080 0.25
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
# The browser: the web test's own play script against a browser build, in Debian's
# headless chromium with software WebGL 2; its run's frames per second, the same run's
# with the floor's cheapest shaders (swapped in by the play script), and a bare canvas's
# doing only what the run's frame does around its scene.
echo "== browser"
if command -v chromium >/dev/null && { command -v emcc >/dev/null || [ -n "${DAZO_BENCH_WEB:-}" ]; }; then
  (
    export DAZO_SOURCE_DIR=$root DAZO_BINARY_DIR=$scratch/web
    source "$root/tests/lib/web.sh"
    site=$(bash "$root/scripts/web.sh" 2>/dev/null | tail -1)
    install_test_browser_driver "$scratch/web/node"
    serve_directory "$site" "$scratch/web/server.log"
    NODE_PATH="$scratch/web/node/node_modules" node "$root/tests/web/play_test.js" \
      "http://127.0.0.1:$servedPort/?seed=14452" "$scratch/web/screenshots" 2>&1 |
      grep -E 'frames per second|passed|^floor run' || true
  ) | sed -E -e 's/^run at ([0-9]+) x ([0-9]+): ([0-9.]+) frames per second/&\nbrowser run \1x\2: \3 fps/' \
      -e 's/^floor run at ([0-9]+) x ([0-9]+): ([0-9.]+) frames per second/&\nbrowser floor \1x\2: \3 fps/' \
      -e 's/^canvas alone at ([0-9]+) x ([0-9]+): ([0-9.]+) frames per second/&\nbrowser canvas alone \1x\2: \3 fps/' |
    tee -a "$scratch/log"
else
  echo "browser: skipped (emscripten or chromium missing; scripts/web.sh installs emscripten)" | tee -a "$scratch/log"
fi

echo "== summary"
grep -E '^((paced|quality|floor) [0-9]|idle |browser)' "$scratch/log"
