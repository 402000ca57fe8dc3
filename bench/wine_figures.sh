#!/usr/bin/env bash
# Prints what the Windows build costs under Wine beside the native build, both on
# one Xvfb of its own (Mesa llvmpipe) at 800 x 450: the start-up (process start to
# the game's ready line in the log) and the CPU time, all threads, per second of the
# boot menu and of a run (paced to 60 frames per second, so the CPU time is what
# the frames cost), and under Wine the frames per second its opengl32 counts
# (WINEDEBUG=fps), median over each part. Never passes or fails.
# Usage: bench/wine_figures.sh NATIVE_DAZO WINDOWS_DAZO_EXE [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/lib/robustness.sh"
source "$here/../tests/lib/wine.sh"
native=$(realpath "$1")
exe=$(realpath "$2")
seconds=${3:-10}
wine_start
ticks=$(getconf CLK_TCK)

# CPU seconds of a process and its threads so far.
cpu_seconds() { awk -v t="$ticks" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }

# The median of Wine's frame-rate lines in LOG after line FROM.
median_fps() { # LOG FROM
  tail -n +"$(($2 + 1))" "$1" | sed -n 's/.*approx \([0-9.]*\)fps.*/\1/p' | sort -n \
    | awk '{ v[NR] = $1 } END { if (NR) printf "%.1f", v[int((NR + 1) / 2)]; else printf "-" }'
}

# measure LABEL [LOG]: CPU per second over the menu, then over a run; the game is
# running. With LOG (Wine's), the frame rates too.
measure() {
  local a b log=${2:-/dev/null} lines menuFps runFps
  lines=$(wc -l <"$log")
  a=$(cpu_seconds "$gamePid"); sleep "$seconds"; b=$(cpu_seconds "$gamePid")
  menuFps=$(median_fps "$log" "$lines")
  local menu; menu=$(awk -v a="$a" -v b="$b" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) / s }')
  tap Return
  sleep 2
  shot "$wineDir/run.png"
  hud_shown "$wineDir/run.png" || fail "$1: Enter started no run"
  lines=$(wc -l <"$log")
  a=$(cpu_seconds "$gamePid"); sleep "$seconds"; b=$(cpu_seconds "$gamePid")
  runFps=$(median_fps "$log" "$lines")
  local run; run=$(awk -v a="$a" -v b="$b" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) / s }')
  printf '%-8s start-up %5.2f s   CPU per second: menu %s s, run %s s' "$1" "$startup" "$menu" "$run"
  [ "$log" = /dev/null ] && { echo; return 0; }
  printf '   frames per second: menu %s, run %s\n' "$menuFps" "$runFps"
}

# The native game, started like the Windows one and driven the same way.
start_native() {
  local log=$1 start
  start=$(date +%s.%N)
  (cd "$wineDir" && exec stdbuf -oL "$native" >"$log" 2>&1) &
  gamePid=$!
  for _ in $(seq 1 600); do
    game_ready "$log" && break
    sleep 0.05
  done
  startup=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
  gameWindow=$(xdotool search --onlyvisible --name '^Dazo - Riruvu Derude$' | head -n 1)
  xdotool windowfocus --sync "$gameWindow"
  xdotool mousemove --window "$gameWindow" 5 440
}

start_native "$wineDir/native.log"
measure native
"$X11_CLOSE" "$gameWindow"
wait "$gamePid" || true
gamePid=""

start=$(date +%s.%N)
WINEDEBUG=fps start_wine_game "$wineDir/wine.log" "$wineDir/wine.log" --console
# start_wine_game waits a second after the start-up; that second is not counted.
startup=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a - 1 }')
measure Wine "$wineDir/wine.log"
close_wine_game
