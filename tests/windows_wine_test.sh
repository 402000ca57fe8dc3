#!/usr/bin/env bash
# The Windows build played under Wine (Debian's wine64, on an Xvfb and in a Wine
# prefix of the test's own) with real keys through xdotool: the boot menu shows,
# F12 saves a screenshot beside the saves, Enter starts a run that moves, and
# closing the window ends the game with status 0. A setting changed on the setup screen lands in %APPDATA%\Dazo\settings.cfg
# and a second start reads it back; a second save replaces the first and leaves
# no temporary file; a settings file made read-only (attrib +r) is not
# overwritten. Forced to OpenGL 3.0 and started with --console, the game prints
# its one sentence and ends with status 1, without a crash or a message box;
# without --console the sentence comes in a message box, then status 1.
# The Windows user's name is in Cyrillic, so every path of the saves holds letters
# outside the ANSI code page. The shots go to $DAZO_BINARY_DIR/screenshots/windows_*.png to be looked at.
set -euo pipefail
source "$(dirname "$0")/lib/robustness.sh"
source "$(dirname "$0")/lib/wine.sh"

# The game as scripts/windows.sh built it for windows_build_test.
exe="$DAZO_BINARY_DIR/windows/dazo.exe"
[ -f "$exe" ] || fail "no $exe: windows_build_test builds it"
shots="$DAZO_BINARY_DIR/screenshots"
mkdir -p "$shots"

wine_start
[[ "$saves" == */users/игрок/AppData/Roaming/Dazo ]] || fail "the Windows user is not игрок: $saves"
f="$wineDir/frame.png"
settingsFile="$saves/settings.cfg"
# Started from a folder of its own, as from an unpacked zip.
mkdir -p "$wineDir/game"
cp "$exe" "$wineDir/game/dazo.exe"
exe="$wineDir/game/dazo.exe"
cd "$wineDir/game"

# Only the saves, the log and nothing else: no temporary file is left behind.
expect_save_folder() { # NAME... WHAT
  local want=("${@:1:$#-1}") got
  got=$(cd "$saves" && ls -A | sort | tr '\n' ' ')
  [ "$got" = "$(printf '%s\n' "${want[@]}" | sort | tr '\n' ' ')" ] || fail "${*: -1}: the saves folder holds $got"
}

# The pointer goes to a corner first: raylib puts it back in the middle of the
# window when a run lets it go, and there it would highlight a row.
setup_screen_from_menu() {
  xdotool mousemove --window "$gameWindow" 5 440
  tap Down
  tap Return
  for _ in $(seq 1 20); do
    shot "$f"
    setup_shown "$f" && return 0
    sleep 0.25
  done
  fail "the setup screen did not open"
}

# --- First start: the log goes to dazo.log beside the saves ------------------
# Seed 14452's first three gates leave the middle of the tunnel open, so the straight
# run below outlasts Wine's slow screenshots (a random seed's first gate comes 3.5 s in).
start_wine_game "$wineDir/first.log" "$saves/dazo.log" --seed 14452
expect_menu 0 "$f" "first start"
shot "$shots/windows_menu.png"
# F12's screenshot lands beside the saves, not in the game's folder.
tap F12
for _ in $(seq 1 40); do
  [ -s "$saves/screenshot000.png" ] && break
  sleep 0.25
done
[ "$(identify -format '%wx%h' "$saves/screenshot000.png" 2>/dev/null)" = 800x450 ] \
  || fail "F12 saved no 800 x 450 screenshot000.png in %APPDATA%\\Dazo: $(ls -A "$saves" "$wineDir/game")"
[ "$(ls -A "$wineDir/game")" = dazo.exe ] || fail "the game wrote into its own folder: $(ls -A "$wineDir/game")"

tap Return
for _ in $(seq 1 40); do
  shot "$f"
  hud_shown "$f" && break
  sleep 0.25
done
hud_shown "$f" || fail "Enter on ENCRYPT started no run"
cp "$f" "$wineDir/run1.png"
sleep 0.5
shot "$wineDir/run2.png"
moved=$(differing_pixels "$wineDir/run1.png" "$wineDir/run2.png")
[ "$moved" -gt 2000 ] || fail "the run does not move: $moved pixels changed in half a second"
cp "$wineDir/run2.png" "$shots/windows_run.png"
echo "run: $moved pixels changed in half a second"
tap Escape
sleep 0.5
expect_menu 0 "$f" "Escape leaves the run for the menu"

setup_screen_from_menu
setup_row_on "$f" 1 && fail "the mouse axis is inverted before any setting was made"
tap Down
tap Return
shot "$f"
setup_row_on "$f" 1 || fail "Enter on the second row did not invert the mouse axis"
cp "$f" "$shots/windows_setup.png"
tap Escape
sleep 0.5
grep -qx 'invertMouseY=1' "$settingsFile" 2>/dev/null || fail "settings.cfg after Escape: $(cat "$settingsFile" 2>&1)"
expect_save_folder dazo.log screenshot000.png settings.cfg "after the first save"
close_wine_game
echo "first start: menu, a moving run, a save in %APPDATA%\\Dazo, status 0 on close"

# --- Second start, with --console: the setting is read back, then replaced ---
first=$(cat "$settingsFile")
start_wine_game "$wineDir/second.log" "$wineDir/second.log" --console
setup_screen_from_menu
setup_row_on "$f" 1 || fail "the second start did not read back the inverted mouse axis"
tap Down
tap Return
shot "$f"
setup_row_on "$f" 1 && fail "Enter did not turn the inverted axis off again"
tap Escape
sleep 0.5
second=$(cat "$settingsFile")
[ "$second" = "${first/invertMouseY=1/invertMouseY=0}" ] || fail "the second save did not replace the first: $second"
expect_save_folder dazo.log screenshot000.png settings.cfg "after the second save"
close_wine_game
echo "second start: the setting read back, the second save replaced the first"

# --- A read-only settings file is left alone ----------------------------------
"$wine64" cmd /c 'attrib +r %APPDATA%\Dazo\settings.cfg' >"$wineDir/attrib.log" 2>&1
"$wine64" cmd /c 'attrib %APPDATA%\Dazo\settings.cfg' 2>/dev/null | grep -q '^A *R ' \
  || fail "attrib +r did not make settings.cfg read-only: $(cat "$wineDir/attrib.log")"
start_wine_game "$wineDir/readonly.log" "$wineDir/readonly.log" --console
setup_screen_from_menu
tap Down
tap Return
tap Escape
sleep 0.5
for _ in $(seq 1 20); do
  grep -q 'not saved: the file is read-only' "$wineDir/readonly.log" && break
  sleep 0.25
done
grep -q 'settings.cfg not saved: the file is read-only' "$wineDir/readonly.log" \
  || fail "no word of the read-only file in the log: $(game_log "$wineDir/readonly.log" | tail -n 5)"
[ "$(cat "$settingsFile")" = "$second" ] || fail "the read-only settings file was overwritten: $(cat "$settingsFile")"
expect_save_folder dazo.log screenshot000.png settings.cfg "after the refused save"
close_wine_game
echo "read-only: settings.cfg left as it was"

# --- No OpenGL 3.3: one sentence on the console and status 1 -----------------
status=0
MESA_GL_VERSION_OVERRIDE=3.0 MESA_GLSL_VERSION_OVERRIDE=130 timeout 120 "$wine64" "$exe" --console \
  >"$wineDir/gl30.raw" 2>&1 || status=$?
# The C library's text mode ends the lines with CR LF.
tr -d '\r' <"$wineDir/gl30.raw" >"$wineDir/gl30.log"
[ "$status" -eq 1 ] || fail "forced to OpenGL 3.0 the game ended with status $status: $(game_log "$wineDir/gl30.log" | tail -n 5)"
sentence='dazo: needs OpenGL 3.3, this display offers 3.0 (llvmpipe)'
grep -qxF "$sentence" "$wineDir/gl30.log" || fail "no \"$sentence\" in: $(game_log "$wineDir/gl30.log" | tail -n 5)"
[ "$(grep -c '^dazo:' "$wineDir/gl30.log")" -eq 1 ] || fail "more than one sentence: $(grep '^dazo:' "$wineDir/gl30.log")"
! grep -qiE 'unhandled|exception|backtrace' "$wineDir/gl30.log" \
  || fail "the failed start crashed: $(grep -iE 'unhandled|exception|backtrace' "$wineDir/gl30.log")"
echo "OpenGL 3.0 with --console: \"$sentence\", status 1"

# Without --console the sentence comes in a message box (and into dazo.log); the
# game ends with status 1 once the player has read it.
MESA_GL_VERSION_OVERRIDE=3.0 MESA_GLSL_VERSION_OVERRIDE=130 "$wine64" "$exe" >"$wineDir/box.log" 2>&1 &
gamePid=$!
box=""
for _ in $(seq 1 600); do
  for id in $(xdotool search --onlyvisible --classname '^dazo\.exe$' 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = Dazo ] && box=$id
  done
  [ -n "$box" ] && break
  kill -0 "$gamePid" 2>/dev/null || fail "the game ended without a message box: $(game_log "$wineDir/box.log" | tail -n 5)"
  sleep 0.1
done
[ -n "$box" ] || fail "no message box titled Dazo appeared"
sleep 0.5
gameWindow=$box shot "$shots/windows_message_box.png"
grep -qxF "$sentence" <(tr -d '\r' <"$saves/dazo.log") || fail "dazo.log lacks the sentence: $(tail -n 3 "$saves/dazo.log")"
kill -0 "$gamePid" 2>/dev/null || fail "the game did not wait for the message box"
# On a busy machine the box may not have taken the key yet: Enter again, every two
# seconds while it is up, for a minute at most.
for attempt in $(seq 1 30); do
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  for _ in $(seq 1 20); do
    kill -0 "$gamePid" 2>/dev/null || break 2
    sleep 0.1
  done
done
kill -0 "$gamePid" 2>/dev/null && fail "Enter on the message box did not end the game"
status=0
wait "$gamePid" || status=$?
gamePid=""
[ "$status" -eq 1 ] || fail "after the message box the game ended with status $status"
echo "OpenGL 3.0: the sentence in a message box, status 1"
echo "windows under Wine: all checks passed"
