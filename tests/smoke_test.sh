#!/usr/bin/env bash
# Starts the real game on OpenGL 3.3+ core, checks every shader compiles,
# lets it run and closes it through the window's close request.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"

dir=$(mktemp -d)
trap 'kill -9 "$gamePid" 2>/dev/null || true; rm -rf "$dir"' EXIT
# raylib's INFO lines name the context and every shader it loads.
start_game "$dir" --verbose
sleep 3
screenshot "$DAZO_BINARY_DIR/smoke.png"
close_game

log="$dir/game.log"
version=$(sed -n 's/.*> Version: *\([0-9]\+\.[0-9]\+\).*/\1/p' "$log" | head -n 1)
[ -n "$version" ] || fail "no OpenGL version in the log"
awk -v v="$version" 'BEGIN { exit !(v + 0 >= 3.3) }' || fail "OpenGL $version is older than 3.3"
grep -q '> Version:.*Core Profile' "$log" || fail "not a core profile context: $(grep '> Version' "$log")"
if grep -E 'WARNING: SHADER' "$log"; then fail "a shader failed and fell back to the default"; fi
programs=$(grep -c 'SHADER: \[ID [0-9]*\] Program shader loaded successfully' "$log" || true)
defaults=$(grep -c 'SHADER: \[ID [0-9]*\] Default shader loaded successfully' "$log" || true)
loaded=$((programs - defaults))
# the bright pass's rows and columns, tunnel near and far, gates and ship, the one-pass
# window composite, and the gates' one-off glyph-cell hash pass at start-up
[ "$loaded" -eq 8 ] || fail "expected the 8 game shader programs, raylib loaded $loaded"
echo "smoke: OpenGL $version core, $loaded shader programs, clean exit"
