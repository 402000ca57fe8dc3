#!/usr/bin/env bash
# Builds Dazo and runs every test. Without a display it starts a virtual one
# (Xvfb with Mesa's software OpenGL), so it runs the same on a headless machine.
# Extra arguments go to ctest, e.g. `scripts/test.sh -L unit` for the pure tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The tests' own packages first: the build configures the tests only when
# GoogleTest is there.
bash "$root/scripts/setup.sh" test >&2
build=$(bash "$root/scripts/build.sh")
source "$root/scripts/lib/xvfb.sh"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "$xvfbServerArgs" \
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
fi
exec ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
