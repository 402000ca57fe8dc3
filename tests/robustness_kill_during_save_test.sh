#!/usr/bin/env bash
# The real game killed with SIGKILL while it saves settings.cfg: the file must
# always hold the old or the new content in full, never nothing or a part.
#  1. At each step of a save: a small preloaded library of the test's own
#     stops the process with SIGKILL right after the temporary file is made,
#     as it is flushed to disk, just before the rename and just after it.
#  2. At random moments: the setup screen is left with Escape (which saves)
#     again and again, and the process is killed a random few milliseconds
#     after one of those key presses, so that some kills land inside a save.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"
source "$(dirname "$0")/lib/robustness.sh"

scratch_dir

cat >"$dir/killer.c" <<'EOF'
/* Kills the process at one step of a file save, chosen by DAZO_TEST_KILL_AT:
   mkstemp (after the temporary file exists), fsync (as it is flushed),
   rename (before it) or renamed (after it). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int At(const char *step)
{
    const char *chosen = getenv("DAZO_TEST_KILL_AT");
    return chosen != NULL && strcmp(chosen, step) == 0;
}

int mkstemp(char *pattern)
{
    int (*real)(char *) = (int (*)(char *))dlsym(RTLD_NEXT, "mkstemp");
    int fd = real(pattern);
    if (At("mkstemp")) raise(SIGKILL);
    return fd;
}

int fsync(int fd)
{
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    if (At("fsync")) raise(SIGKILL);
    return real(fd);
}

int rename(const char *from, const char *to)
{
    int (*real)(const char *, const char *) =
        (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "rename");
    if (At("rename")) raise(SIGKILL);
    int result = real(from, to);
    if (At("renamed")) raise(SIGKILL);
    return result;
}
EOF
cc -shared -fPIC -O2 -o "$dir/killer.so" "$dir/killer.c" -ldl || fail "could not build the kill library"

# The file as an earlier version wrote it, and the two settings as this one saves them.
oldContent=$'fullscreen=0\ninvertMouseY=0\nmouseSensitivity=1.25'
oldSaved=$'fullscreen=0\ninvertMouseY=0\nmouseSensitivity=1.25\nmusicVolume=100\neffectsVolume=100\nreducedFlashing=0\nrenderScale=0\nghost=1\naimGuide=0\nboard=0\nboardUrl=\nplayerName=PILOT'
newContent=$'fullscreen=0\ninvertMouseY=1\nmouseSensitivity=1.25\nmusicVolume=100\neffectsVolume=100\nreducedFlashing=0\nrenderScale=0\nghost=1\naimGuide=0\nboard=0\nboardUrl=\nplayerName=PILOT'
# The sanitizer runtime wants to come first among the libraries; the preloads
# go before it on purpose.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

# Opens the setup screen from the boot menu (the highlight on ENCRYPT, or on
# SETTINGS when AGAIN is given) and flips the inverted axis.
flip_in_setup() { # [AGAIN]
  [ -n "${1:-}" ] || tap Down
  tap Return
  tap Down
  tap Right
}

# The file must hold one of the two settings in full, as it was written or as
# this version saves it; prints which.
check_file() { # WHAT
  local content
  [ -e "$dir/run/settings.cfg" ] || fail "$1: settings.cfg is gone"
  content=$(cat "$dir/run/settings.cfg")
  if [ "$content" = "$oldContent" ] || [ "$content" = "$oldSaved" ]; then
    echo old
  elif [ "$content" = "$newContent" ]; then
    echo new
  else
    fail "$1: settings.cfg holds $(printf '%q' "$content")"
  fi
}

# Whether the last process died of SIGKILL (status 128 + 9).
expect_killed() { # WHAT
  wait_game_exit
  [ "$gameStatus" -eq 137 ] || fail "$1: the game ended with status $gameStatus, not by SIGKILL"
  # The X server drops the dead game's window a moment later; the next game
  # must not be mistaken for it.
  for _ in $(seq 1 50); do
    xdotool search --name '^Dazo - Riruvu Derude$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "$1: the killed game's window stays"
}

fresh_dir() {
  rm -rf "$dir/run"
  mkdir -p "$dir/run"
  printf '%s\n' "$oldContent" >"$dir/run/settings.cfg"
}

# 1. A kill at each step of the save.
# step | content the file must hold
steps="
mkstemp old
fsync   old
rename  old
renamed new
"
while read -r step expected; do
  [ -n "$step" ] || continue
  fresh_dir
  launch_game "$dir/game.log" env DAZO_TEST_KILL_AT="$step" sh -c \
    'cd "$1" && export LD_PRELOAD="$3${LD_PRELOAD:+ $LD_PRELOAD}" && exec "$2"' \
    sh "$dir/run" "$DAZO_BIN" "$dir/killer.so"
  xdotool mousemove --window "$gameWindow" 5 5
  sleep 0.3
  flip_in_setup
  press_final Escape
  expect_killed "killed at $step"
  got=$(check_file "killed at $step")
  [ "$got" = "$expected" ] || fail "killed at $step: the file holds the $got content, expected the $expected"
  echo "killed at $step: the file holds the $got content in full"
done <<<"$steps"

# 2. Kills at random moments around the saves.
RANDOM=4242
inside=0
kept=0
replaced=0
for round in $(seq 1 6); do
  fresh_dir
  launch_game "$dir/game.log" sh -c 'cd "$1" && exec "$2"' sh "$dir/run" "$DAZO_BIN"
  xdotool mousemove --window "$gameWindow" 5 5
  sleep 0.3
  # A few whole saves first, each flipping the axis back or forth.
  flips=$((RANDOM % 3))
  for i in $(seq 1 "$flips"); do
    if [ "$i" -eq 1 ]; then flip_in_setup; else flip_in_setup again; fi
    tap Escape
  done
  before=$(check_file "round $round, before the last save")
  if [ "$flips" -eq 0 ]; then flip_in_setup; else flip_in_setup again; fi
  # The save happens in the first frame that sees the key: within about
  # 17 ms of it on an idle machine, later on a busy one. The kill is timed
  # from just before the key press, so it falls before, inside or after.
  delay=$((RANDOM % 100))
  pause=$(awk "BEGIN { print $delay / 1000 }")
  (sleep "$pause"; kill -9 "$gamePid") &
  killer=$!
  # An early kill can take the window away before the press reaches it.
  xdotool keydown --window "$gameWindow" Escape 2>/dev/null || true
  wait "$killer"
  xdotool keyup Escape
  expect_killed "round $round"
  got=$(check_file "round $round, killed $delay ms after the Escape press began")
  if [ "$got" = "$before" ]; then
    kept=$((kept + 1))
    what="kept the old content"
  else
    replaced=$((replaced + 1))
    what="holds the new content"
  fi
  # A temporary file left behind means the kill landed inside the save.
  if ls -A "$dir/run" | grep -q '^\.settings\.cfg\.dazo-save-'; then
    inside=$((inside + 1))
    what="$what (killed inside the save)"
  fi
  echo "round $round: $flips whole saves, killed $delay ms after the Escape press began: the file $what"
done
echo "settings.cfg survived every kill: $kept times with the old content, $replaced with the new, $inside kills inside a save"
