#!/usr/bin/env bash
# Builds Dazo and runs every test. Without a display it starts a virtual one
# (Xvfb with Mesa's software OpenGL), so it runs the same on a headless machine.
# Extra arguments go to ctest, e.g. `scripts/test.sh -L unit` for the pure tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(bash "$root/scripts/build.sh")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x720x24 +extension GLX" \
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
fi
exec ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
