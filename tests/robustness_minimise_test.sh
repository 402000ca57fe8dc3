#!/usr/bin/env bash
# The real game's window minimised in the middle of a run and restored: the
# game must live through it, come back to the run paused, and after P draw the
# run again with its render targets and bloom intact, keep flying, answer the
# keys and end with status 0.
# The test display has no window manager to honour `xdotool windowminimize`,
# so a small helper of the test's own then does what a window manager does on
# that request (the window unmapped, WM_STATE iconic) and on restoring it
# (mapped again, WM_STATE normal), which is what the game's window library
# watches for.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"
source "$(dirname "$0")/lib/robustness.sh"

scratch_dir
mkdir -p "$dir/run"
printf 'best_sectors=-5\n' >"$dir/run/campaign_save.cfg"

cat >"$dir/wm_state.c" <<'EOF'
/* wm_state WINDOW iconic|normal: minimises or restores a window the way a
   window manager does (ICCCM 4.1.4). wm_state WINDOW map: prints whether it
   is mapped (IsViewable, IsUnviewable or IsUnMapped). */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv)
{
    if (argc != 3) return 2;
    Display *display = XOpenDisplay(NULL);
    if (display == NULL) return 1;
    Window window = (Window)strtoul(argv[1], NULL, 0);
    if (strcmp(argv[2], "map") == 0) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)) return 1;
        const char *names[] = {"IsUnMapped", "IsUnviewable", "IsViewable"};
        puts(names[attributes.map_state]);
        XCloseDisplay(display);
        return 0;
    }
    int iconic = strcmp(argv[2], "iconic") == 0;
    Atom wmState = XInternAtom(display, "WM_STATE", False);
    long state[2] = {iconic ? IconicState : NormalState, None};
    if (iconic) XUnmapWindow(display, window);
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    (unsigned char *)state, 2);
    if (!iconic) XMapRaised(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
EOF
cc -O2 -o "$dir/wm_state" "$dir/wm_state.c" -lX11 || fail "could not build the window-state helper"

map_state() { "$dir/wm_state" "$gameWindow" map; }
log="$dir/game.log"
f="$dir/frame.png"

launch_game "$log" sh -c 'cd "$1" && exec "$2"' sh "$dir/run" "$DAZO_BIN"
xdotool mousemove --window "$gameWindow" 5 5
sleep 0.5
tap Return
sleep 1.5
shot "$dir/before.png"
hud_shown "$dir/before.png" || fail "no HUD before minimising"
targetsBefore=$(grep -c 'Framebuffer object created' "$log" || true)

for round in 1 2; do
  xdotool windowminimize "$gameWindow" 2>/dev/null || true
  "$dir/wm_state" "$gameWindow" iconic || fail "could not minimise the window"
  [ "$(map_state)" = IsUnMapped ] || fail "round $round: the window is still $(map_state)"
  sleep 1.5
  kill -0 "$gamePid" 2>/dev/null || fail "round $round: the game died while minimised: $(game_log "$log" | tail -n 5)"
  "$dir/wm_state" "$gameWindow" normal || fail "could not restore the window"
  xdotool windowmap "$gameWindow" 2>/dev/null || true
  xdotool windowfocus "$gameWindow" 2>/dev/null || true
  [ "$(map_state)" = IsViewable ] || fail "round $round: the window is $(map_state) after restoring"
  sleep 0.5
  # The run waits, paused and still, unless a gate had ended it before.
  shot "$dir/back1.png"
  if ! detected_shown "$dir/back1.png"; then
    wait_paused "$dir/back1.png" "round $round: minimising"
    sleep 0.5
    shot "$dir/back2.png"
    still=$(differing_pixels "$dir/back1.png" "$dir/back2.png")
    [ "$still" -eq 0 ] || fail "round $round: the paused run moved ($still pixels changed)"
    paused_shown "$dir/back2.png" || fail "round $round: the pause went away by itself"
    echo "round $round: back to a paused run"
    tap p
    sleep 0.3
  fi
  shot "$dir/after1.png"
  sleep 0.5
  shot "$dir/after2.png"
  kill -0 "$gamePid" 2>/dev/null || fail "round $round: the game died on restoring: $(game_log "$log" | tail -n 5)"
  window_size | grep -qx 800x450 || fail "round $round: the window came back at $(window_size)"
  # Still the run, drawn in full: HUD, a lit tunnel, and the flight goes on.
  detected_shown "$dir/after1.png" || hud_shown "$dir/after1.png" || fail "round $round: no HUD after restoring"
  [ "$(brightness "$dir/after1.png" 0 60 800 390)" -gt 20 ] || fail "round $round: the scene is dark after restoring"
  # The run keeps its own time, so the first gate comes 3.5 s into it on any machine:
  # a flight that met it just after resuming ends frozen behind DETECTED.
  if detected_shown "$dir/after1.png"; then
    echo "round $round: minimised 1.5 s, restored; the run flew on into a gate"
    continue
  fi
  moved=$(differing_pixels "$dir/after1.png" "$dir/after2.png")
  [ "$moved" -gt 2000 ] || detected_shown "$dir/after2.png" \
    || fail "round $round: the picture stands still after restoring ($moved pixels changed)"
  echo "round $round: minimised 1.5 s, restored, $moved pixels changed in half a second"
done
cp "$dir/after1.png" "$DAZO_BINARY_DIR/robustness_restored.png" 2>/dev/null || true

# The targets at 800 x 450 needed no re-making, and the game still answers.
targetsAfter=$(grep -c 'Framebuffer object created' "$log" || true)
[ "$targetsAfter" -eq "$targetsBefore" ] || echo "note: the render targets were made again ($targetsBefore, then $targetsAfter)"

# Shrunk to a few pixels (a quarter of which is no pixel at all) and back.
xdotool windowsize "$gameWindow" 3 2
sleep 1
kill -0 "$gamePid" 2>/dev/null || fail "the game died at 3 x 2: $(game_log "$log" | tail -n 5)"
xdotool windowsize "$gameWindow" 800 450
sleep 1
window_size | grep -qx 800x450 || fail "the window came back at $(window_size)"
shot "$dir/regrown.png"
detected_shown "$dir/regrown.png" || hud_shown "$dir/regrown.png" || fail "no HUD after growing back"
[ "$(brightness "$dir/regrown.png" 0 60 800 390)" -gt 20 ] || fail "the scene is dark after growing back"
tap Escape  # from the run, or from "DETECTED" if a gate came while it was hidden
sleep 0.3
expect_menu 0 "$f" "Escape after restoring"
choose_exit
expect_clean_log "$log" "warnings in the game's log"
echo "minimised and restored mid-run twice: the run went on, drawn in full"
