#!/usr/bin/env bash
# Builds Dazo with AddressSanitizer and UndefinedBehaviorSanitizer into
# build/asan (or $DAZO_ASAN_DIR), runs the whole test suite there, then plays
# the real game for 5 minutes (or $DAZO_SESSION_SECONDS) of menus, setup,
# fullscreen switches and runs. Without a display it starts a virtual one
# (Xvfb with Mesa's software OpenGL). Exits non-zero if a test fails or a
# sanitizer reports anything. Extra arguments go to ctest (e.g. -L unit).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DAZO_ASAN_DIR:-$root/build/asan}
seconds=${DAZO_SESSION_SECONDS:-300}

source "$root/scripts/lib/xvfb.sh"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "$xvfbServerArgs" bash "$0" "$@"
fi

bash "$root/scripts/setup.sh" test >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDAZO_SANITIZE=ON >/dev/null
# From clean: a header whose time stamp went back while the tree was being
# edited leaves objects of two layouts of one class, which no sanitizer can
# tell from a real fault.
cmake --build "$build" -j "$(nproc)" --clean-first

# Every report counts: ASan and UBSan stop at their first finding, LSan's
# leaks fail the process. The script tests preload stdbuf's library for a
# line-buffered log, ahead of the sanitizer runtime; that is harmless.
base="verify_asan_link_order=0:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
leakOptions="suppressions=$root/tests/robustness_lsan.supp:print_suppressions=0"

status=0
# The tests without a window are checked for leaks too. Every process that
# opens a window keeps some of Mesa's memory whose frames have lost their
# names by the time of the check, so the window tests run without the leak
# check; the session below checks the real game's leaks with the driver kept.
echo "== the tests without a display under ASan + UBSan + LSan"
ASAN_OPTIONS="$base:detect_leaks=1" LSAN_OPTIONS="$leakOptions" \
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -L unit "$@" || status=1
echo "== the tests with a display under ASan + UBSan"
ASAN_OPTIONS="$base:detect_leaks=0" \
  ctest --test-dir "$build" --output-on-failure -LE unit --timeout 1800 "$@" || status=1

echo "== the real game under ASan + UBSan for $seconds s"
log="$build/sanitize_session.log"
session() {
  DAZO_BIN="$build/dazo"
  X11_CLOSE="$build/x11_close"
  # play_session clicks the menus' rows where the screens' own layout puts them.
  SCREEN_LAYOUT="$build/screen_layout"
  source "$root/tests/lib/gui.sh"
  source "$root/tests/lib/robustness.sh"
  sessionDir=$(mktemp -d)
  gamePid=""
  trap '[ -n "$gamePid" ] && kill -9 "$gamePid" 2>/dev/null; rm -rf "$sessionDir"' EXIT
  printf 'best_sectors=-5\n' >"$sessionDir/campaign_save.cfg"
  # The software driver is preloaded so that it stays loaded, with its name,
  # until the leak check at exit; the sanitizer runtime must come before it.
  local preload
  preload=$(ldd "$DAZO_BIN" | awk '/libasan/ { print $3 }')
  for driver in /usr/lib/*/dri/swrast_dri.so; do
    [ -e "$driver" ] && preload="$preload $driver" && break
  done
  launchSeconds=300
  launch_game "$log" env LD_PRELOAD="$preload" ASAN_OPTIONS="$base:detect_leaks=1" \
    LSAN_OPTIONS="$leakOptions" sh -c 'cd "$1" && exec "$2"' sh "$sessionDir" "$DAZO_BIN"
  # The sanitized game runs slower: every key is held twice as long.
  play_session "$seconds" 2
  # The leak check at exit takes a while.
  close_game 60
}
findings='ERROR: (Address|UndefinedBehavior)Sanitizer|ERROR: LeakSanitizer: detected|runtime error:|SUMMARY: .*Sanitizer'
for attempt in 1 2 3; do
  sessionStatus=0
  (set -euo pipefail; session) || sessionStatus=1
  # LSan's own tracer now and then crashes while it stops the threads for the
  # check at exit (seen twice in a row, with this build and the one before it);
  # that finds nothing about the game, so the session is played again.
  if [ "$sessionStatus" -ne 0 ] && [ "$attempt" -lt 3 ] \
    && grep -q 'LeakSanitizer has encountered a fatal error' "$log" && ! grep -E -q "$findings" "$log"; then
    echo "the leak check itself crashed (LeakSanitizer's tracer); playing the session again"
    cp "$log" "$log.first"
    continue
  fi
  break
done
[ "$sessionStatus" -eq 0 ] || status=1
if grep -E -n "$findings" "$log"; then
  echo "FAIL: the sanitizers reported the findings above (the whole log: $log)" >&2
  status=1
fi
if [ "$status" -eq 0 ]; then
  echo "sanitize: the test suite and a $seconds s session ran clean"
else
  echo "sanitize: FAILED (see above)" >&2
fi
exit "$status"
