#!/usr/bin/env bash
# Regenerates docs/screenshots/ from the real game: the script tests that play the
# screens by real keys under a virtual display take their pictures, and the ones the
# README shows are copied over, so the pictures cannot drift from the game.
# Needs what the tests need (the set-up's test job), and builds only what they run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DAZO_BUILD_DIR:-$root/build/main}
out="$root/docs/screenshots"
say() { printf 'screenshots: %s\n' "$*" >&2; }

bash "$root/scripts/setup.sh" desktop test >/dev/null
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target dazo x11_close x11_focus screen_layout -j "$(nproc)" >/dev/null
source "$root/scripts/lib/xvfb.sh"
shots="$build/screenshots"
mkdir -p "$out"

# take TEST FROM:TO...: runs one script test, then copies its pictures.
take() {
  local test=$1 pair
  shift
  say "playing $test"
  rm -f "$shots"/*.png
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "$xvfbServerArgs" ctest --test-dir "$build" -R "^$test\$" --output-on-failure >/dev/null
  else
    ctest --test-dir "$build" -R "^$test\$" --output-on-failure >/dev/null
  fi
  for pair in "$@"; do
    cp "$shots/${pair%%:*}" "$out/${pair#*:}"
    say "  $out/${pair#*:}"
  done
}
take game_flow_test boot_menu.png:boot_menu.png setup_screen.png:setup_screen.png \
  run.png:run.png detected.png:detected.png
take game_setup_test setup_extended.png:setup_extended.png
take game_comfort_test comfort_first_run_hint.png:first_run_hint.png
take game_aim_guide_test aim_guide_run.png:aim_guide.png
