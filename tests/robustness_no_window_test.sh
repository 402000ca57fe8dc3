#!/usr/bin/env bash
# The real game where it cannot open its window: no display at all, a display
# that cannot be reached, and a display whose OpenGL is older than 3.3 (Mesa made
# to offer 3.0). Each time it must print one plain line on stderr saying what is
# missing, end with status 1 and leave the working directory as it was, even a
# save's stale temporary that a normal start would sweep away.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# case | how the game is started | the line on stderr
cases="
no-display|env -u DISPLAY|dazo: cannot open a window: no display (is DISPLAY set?)
unreachable|env DISPLAY=:250|dazo: cannot open a window: display :250 cannot be reached (is the X server running, and may this user use it?)
opengl-3.0|env MESA_GL_VERSION_OVERRIDE=3.0 MESA_GLSL_VERSION_OVERRIDE=130|dazo: needs OpenGL 3.3, this display offers 3.0 (llvmpipe)
"
while IFS='|' read -r name launch want; do
  [ -n "$name" ] || continue
  rm -rf "$dir/run"
  mkdir -p "$dir/run"
  printf 'fullscreen=0\ninvertMouseY=1\nmouseSensitivity=1.50\n' >"$dir/run/settings.cfg"
  printf 'x\n' >"$dir/run/.settings.cfg.dazo-save-a1B2c3"
  touch -d '2 minutes ago' "$dir/run/.settings.cfg.dazo-save-a1B2c3"
  before=$(cd "$dir/run" && ls -lA --time-style=+%s.%N)
  status=0
  (cd "$dir/run" && exec $launch timeout 60 "$DAZO_BIN" >"$dir/out.log" 2>"$dir/err.log") || status=$?
  [ "$status" -eq 1 ] || fail "$name: exit status $status, expected 1; stderr: $(cat "$dir/err.log")"
  got=$(grep -v '^ALSA lib' "$dir/err.log" || true)
  [ "$got" = "$want" ] || fail "$name: stderr says $(printf '%q' "$got"), expected: $want"
  after=$(cd "$dir/run" && ls -lA --time-style=+%s.%N)
  [ "$before" = "$after" ] || fail "$name: the working directory changed:
$before
---
$after"
  echo "$name: status 1, \"$got\""
done <<<"$cases"
echo "no window: one plain line on stderr, status 1, no file touched"
