#!/usr/bin/env bash
# Runs the real game under valgrind's memcheck for a short scripted session
# (boot menu, setup screen, a run, back, exit) and reports every leak and
# every invalid memory access that the game's own code owns: those whose
# allocation or access comes from the game's sources or from the raylib and
# GLFW code built into it. What the system's libraries (Mesa, LLVM, X11, ALSA)
# keep to themselves is listed in the full log but not counted; the worst of
# it is suppressed by tests/robustness_memcheck.supp. Without a display it
# starts a virtual one. Builds into build/main (or $DAZO_BUILD_DIR); the log
# goes to memcheck.log there. Exits non-zero on any finding of the game's own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DAZO_BUILD_DIR:-$root/build/main}

source "$root/scripts/lib/xvfb.sh"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "$xvfbServerArgs" bash "$0" "$@"
fi
command -v valgrind >/dev/null || { echo "memcheck: valgrind is not installed (apt-get install valgrind)" >&2; exit 2; }

bash "$root/scripts/setup.sh" test >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target dazo x11_close screen_layout

vlog="$build/memcheck.log"
glog="$build/memcheck_game.log"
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
  # Start-up synthesises every sound; under valgrind that takes a while.
  launchSeconds=600
  # Checks of uninitialised values are left to the sanitizer build: with them
  # a frame of the software renderer takes seconds and the session says little.
  launch_game "$glog" env LP_NUM_THREADS=1 sh -c 'cd "$1" && exec valgrind --tool=memcheck \
      --leak-check=full --show-leak-kinds=definite,indirect,possible --undef-value-errors=no \
      --num-callers=40 --error-limit=no --fullpath-after="$3/" \
      --suppressions="$3/tests/robustness_memcheck.supp" --log-file="$4" "$2"' \
      sh "$sessionDir" "$DAZO_BIN" "$root" "$vlog"
  # About a frame a second: every key is held ten times longer.
  play_session "${DAZO_SESSION_SECONDS:-120}" 10
  close_game 300
}
status=0
(set -euo pipefail; session) || status=1

# Each record of the log: a leak ("... lost in loss record ...") or an error
# ("Invalid read", "Invalid write", "Invalid free", "Mismatched free",
# "Conditional jump ... uninitialised", "Use of uninitialised", "Syscall param").
# It is the game's own when the first frame past the allocator (for a leak) or
# the first frame (for an error) lies in the game's sources or in the raylib
# and GLFW built into it; frames of shared libraries show "(in /...so...)".
report=$(awk -v bin="$build/dazo" '
  function flush() {
    if (kind != "" && owner == "game") { print text; found++ }
    kind = ""; text = ""; owner = ""; decided = 0
  }
  /^==[0-9]+== *$/ { flush(); next }
  {
    line = $0
    sub(/^==[0-9]+== /, "", line)
    if (kind == "" && (line ~ /lost in loss record/ || line ~ /^(Invalid (read|write|free)|Mismatched free|Conditional jump|Use of uninitialised|Syscall param)/)) {
      kind = (line ~ /lost in loss record/) ? "leak" : "error"
      text = line
      next
    }
    if (kind == "") next
    text = text "\n" line
    if (decided || line !~ /^ *(at|by) 0x/) next
    if (line ~ /vg_replace_(malloc|strmem)|: (strdup|strndup) \(/) next  # the allocator itself
    if (index(line, "(in " bin ")")) { owner = "game"; decided = 1; next }
    if (line ~ /\(in \//) { owner = "library"; decided = 1; next }
    if (line ~ /\((src|build\/deps)\//) { owner = "game"; decided = 1; next }
    owner = "library"; decided = 1
  }
  END { flush(); if (found) exit 1 }
' "$vlog")  || true
summary=$(grep -E 'definitely lost|indirectly lost|possibly lost|ERROR SUMMARY' "$vlog" | sed 's/^==[0-9]*== *//' || true)
echo "== valgrind summary (all code, after suppressions)"
echo "$summary"
if [ -n "$report" ]; then
  echo "== findings owned by the game's own code"
  echo "$report"
  status=1
fi
if [ "$status" -eq 0 ]; then
  echo "memcheck: no leak or invalid access owned by the game's own code (full log: $vlog)"
else
  echo "memcheck: FAILED (full log: $vlog)" >&2
fi
exit "$status"
