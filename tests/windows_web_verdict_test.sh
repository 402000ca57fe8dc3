#!/usr/bin/env bash
# One verdict on every build. Every reference replay in tests/replays/ is checked by
# the native game (dazo --verify-replay), by the Windows build under Wine (dazo.exe
# --console --verify-replay, from windows_build_test) and by the browser build's
# simulation under node (dazo-verify, built here with emscripten); each must print
# exactly the line that tests/replays/expected.txt holds for it, with the status that
# goes with it. The score's maths is also compared to the bit: the table of
# tests/score_math_pins.txt, worked out by each build's compiler and C library.
# A change to the score's path that changes a digest fails here, and must come with
# a new game version (README, "The score's path"). Prints each build's verify cost
# per minute of play. Label: windows (needs Wine, mingw-w64 and emscripten).
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }

replays="$DAZO_SOURCE_DIR/tests/replays"
exe="$DAZO_BINARY_DIR/windows/dazo.exe"
[ -f "$exe" ] || fail "no $exe: windows_build_test builds it"
work="$DAZO_BINARY_DIR/verdict-test"
rm -rf "$work"
mkdir -p "$work"

# The browser build's verifier: the game's web build, its dazo-verify target only
# (scripts/web.sh installs emscripten and builds raylib for the web when missing).
export NODE_PATH=/usr/share/nodejs
webDeps="$DAZO_SOURCE_DIR/build/web-deps/prefix"
if [ ! -f "$webDeps/lib/libraylib.a" ] || ! command -v emcmake >/dev/null; then
  DAZO_WEB_BUILD_DIR="$work/web-full" DAZO_WEB_OUT="$work/web-out" bash "$DAZO_SOURCE_DIR/scripts/web.sh" >"$work/web.log" 2>&1 \
    || fail "scripts/web.sh failed: $(tail -n 20 "$work/web.log")"
fi
webBuild="$DAZO_BINARY_DIR/web-verify"
emcmake cmake -S "$DAZO_SOURCE_DIR" -B "$webBuild" -DCMAKE_BUILD_TYPE=Release -DDAZO_WEB_DEPS_PREFIX="$webDeps" \
  >"$work/web-configure.log" 2>&1 || fail "configuring the web build failed: $(tail -n 20 "$work/web-configure.log")"
cmake --build "$webBuild" --target dazo-verify -j 2 >"$work/web-build.log" 2>&1 \
  || fail "building dazo-verify failed: $(tail -n 20 "$work/web-build.log")"
verifier="$webBuild/dazo-verify.js"

# Wine, in a prefix of the test's own.
wine64=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
export WINEPREFIX="$work/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap '"$WINESERVER" -k 2>/dev/null || true' EXIT
"$wine64" wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(tail -n 5 "$work/wineboot.log")"

# The score's maths, to the bit, from each build's compiler: the flags of the score's
# path (CMakeLists.txt).
flags=(-std=c++17 -O2 -ffp-contract=off -I"$DAZO_SOURCE_DIR/src")
sources=("$DAZO_SOURCE_DIR/tests/tools/score_math_table.cpp" "$DAZO_SOURCE_DIR/src/sim/score_math.cpp")
grep -v '^#' "$DAZO_SOURCE_DIR/tests/score_math_pins.txt" | cut -d' ' -f1,2 >"$work/inputs.txt"
grep -v '^#' "$DAZO_SOURCE_DIR/tests/score_math_pins.txt" >"$work/pins.txt"
g++ "${flags[@]}" "${sources[@]}" -o "$work/score_math_native"
x86_64-w64-mingw32-g++ "${flags[@]}" -static "${sources[@]}" -o "$work/score_math.exe"
em++ "${flags[@]}" "${sources[@]}" -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -o "$work/score_math.js" \
  >"$work/em.log" 2>&1 || fail "em++ failed: $(tail -n 5 "$work/em.log")"
"$work/score_math_native" <"$work/inputs.txt" >"$work/math_native.txt"
"$wine64" "$work/score_math.exe" <"$work/inputs.txt" 2>/dev/null | tr -d '\r' >"$work/math_windows.txt"
node "$work/score_math.js" <"$work/inputs.txt" >"$work/math_web.txt"
for build in native windows web; do
  diff -q "$work/pins.txt" "$work/math_$build.txt" >/dev/null \
    || fail "the $build build's score maths differ from the pins: $(diff "$work/pins.txt" "$work/math_$build.txt" | head -n 6)"
done
echo "score maths: $(wc -l <"$work/pins.txt") pinned results, the same bits on Linux, Windows and the browser build"

# run BUILD NAME: the line the build prints for one replay (stdout, or stderr on a
# refusal) and its status, run from the replays' folder so that the names agree.
run() {
  local build=$1 name=$2 status=0 out
  case $build in
    native) out=$(cd "$replays" && "$DAZO_BIN" --verify-replay "$name" 2>&1) || status=$? ;;
    windows) out=$(cd "$replays" && "$wine64" "$exe" --console --verify-replay "$name" 2>&1 | tr -d '\r'; exit "${PIPESTATUS[0]}") || status=$? ;;
    web) out=$(cd "$replays" && node "$verifier" "$name" 2>&1) || status=$? ;;
  esac
  printf '%s\t%s\n' "$status" "$out"
}

declare -A seconds=([native]=0 [windows]=0 [web]=0)
declare -A longest=() shortest=()  # a build's time on the longest and the shortest record
longestSteps=0
shortestSteps=999999999
steps=0
count=0
while IFS=$'\t' read -r name want; do
  [[ "$name" == \#* || -z "$name" ]] && continue
  [ -f "$replays/$name" ] || fail "expected.txt names $name, which is not in tests/replays"
  wantStatus=1
  recordSteps=0
  if [[ "$want" == replay:* ]]; then
    wantStatus=0
    recordSteps=$(sed -n 's/^steps //p' "$replays/$name")
    steps=$((steps + recordSteps))
  fi
  for build in native windows web; do
    start=$(date +%s.%N)
    got=$(run "$build" "$name")
    took=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { print e - s }')
    seconds[$build]=$(awk -v a="${seconds[$build]}" -v t="$took" 'BEGIN { print a + t }')
    [ "$got" = "$wantStatus	$want" ] || fail "$name on the $build build: '$got', expected status $wantStatus and '$want'"
    if [ "$wantStatus" -eq 0 ] && [ "$recordSteps" -gt "$longestSteps" ]; then longest[$build]=$took; fi
    if [ "$wantStatus" -eq 0 ] && [ "$recordSteps" -lt "$shortestSteps" ]; then shortest[$build]=$took; fi
  done
  if [ "$wantStatus" -eq 0 ] && [ "$recordSteps" -gt "$longestSteps" ]; then longestSteps=$recordSteps; fi
  if [ "$wantStatus" -eq 0 ] && [ "$recordSteps" -lt "$shortestSteps" ]; then shortestSteps=$recordSteps; fi
  count=$((count + 1))
done <"$replays/expected.txt"
# Every replay in the folder has its line.
for f in "$replays"/*.replay; do
  grep -q "^$(basename "$f")	" "$replays/expected.txt" || fail "$(basename "$f") has no line in expected.txt"
done
minutes=$(awk -v s="$steps" 'BEGIN { print s / 3600 }')
echo "verdicts: $count reference replays, $(printf '%.0f' "$minutes") minutes of play, the same line on every build"
# The longest record less the shortest: the cost of play without the program's start.
for build in native windows web; do
  awk -v b="$build" -v t="${seconds[$build]}" -v m="$minutes" -v l="${longest[$build]}" -v s="${shortest[$build]}" \
      -v ls="$longestSteps" -v ss="$shortestSteps" \
    'BEGIN { printf "verify cost on the %s build: %.2f ms per minute of play (the longest record less the shortest); %.1f ms per minute with each start-up, %.1f s in all\n", b, 1000 * (l - s) / ((ls - ss) / 3600), 1000 * t / m, t }'
done
