# Helpers for the fault tests of the real game (sourced after lib/gui.sh).
# Every position below is in window pixels at the 800 x 450 start size.
source "$(dirname "${BASH_SOURCE[0]}")/screen.sh"

# launch_game LOG CMD [ARGS...]: starts CMD (the game, or a wrapper that execs
# it, so that its pid stays the game's) with its output in LOG, and waits for
# the window and the ready line like start_game, its output line-buffered so that
# the line is seen at once. launchSeconds (30) bounds the wait.
launch_game() {
  local log=$1
  shift
  stdbuf -oL "$@" >"$log" 2>&1 &
  gamePid=$!
  gameWindow=""
  for _ in $(seq 1 $((${launchSeconds:-30} * 10))); do
    gameWindow=$(xdotool search --name '^Dazo - Riruvu Derude$' 2>/dev/null | head -n 1 || true)
    [ -n "$gameWindow" ] && game_ready "$log" && return 0
    kill -0 "$gamePid" 2>/dev/null || fail "the game exited during start-up: $(grep -v '^ALSA lib' "$log" | tail -n 20)"
    sleep 0.1
  done
  fail "no game window appeared"
}

# choose_exit: from the boot menu with the highlight on ENCRYPT, Up past DAILY
# BOARD and DAILY RUN to "EXIT" and Enter; the game must end with status 0.
choose_exit() {
  tap Up
  tap Up
  tap Up
  press_final Return
  wait_game_exit
  [ "$gameStatus" -eq 0 ] || fail "EXIT ended the game with status $gameStatus"
}

# Mean brightness of a region, in thousandths.
brightness() { # FILE X Y W H
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -format '%[fx:int(1000*mean)]' info:
}

# How many pixels of two images of one size differ by more than 15 %.
differing_pixels() { # FILE1 FILE2
  { compare -metric AE -fuzz 15% "$1" "$2" null: 2>&1 || true; } | awk '{ print int($1) }'
}

# Whether the HUD's score line is drawn in the top-left corner (a run is on screen).
hud_shown() { [ "$(cyan_level "$1" 10 10 240 20)" -gt 100 ]; }

# Whether the "DETECTED" title is on screen.
# fly_into_a_gate SCRATCH.png: holds W (the ship climbs into a plate's solid
# rim) until "DETECTED" shows.
fly_into_a_gate() {
  local f=$1
  xdotool keydown --window "$gameWindow" w
  for _ in $(seq 1 80); do
    sleep 0.25
    shot "$f"
    if detected_shown "$f"; then
      xdotool keyup --window "$gameWindow" w
      return 0
    fi
  done
  xdotool keyup --window "$gameWindow" w
  fail "the ship was never detected"
}

# The game's log without ALSA's complaints about the missing sound card.
game_log() { grep -v '^ALSA lib' "$1" || true; }

# expect_clean_log LOG WHAT: fails unless the game's log holds no warning, error or
# sanitizer report other than a missing sound device.
expect_clean_log() {
  local found
  found=$(game_log "$1" | grep -E 'WARNING|ERROR|runtime error|Sanitizer' | grep -v 'Failed to initialize playback device' || true)
  [ -z "$found" ] || fail "$2: $found"
}

# Whether the setup screen is showing: its title "> SETUP UTILITY" lights the
# band at y = 64, which is dark on the boot menu.
setup_shown() { # FILE
  [ "$(cyan_level "$1" 320 64 160 28)" -gt 100 ]
}

# Whether setup row 0 or 1 shows "[ ON  ]": its value is drawn in green
# (120, 255, 180) when on and in grey (120, 120, 140) when off.
setup_row_on() { # FILE ROW
  [ "$(convert "$1" -crop "80x16+530+$((162 + 30 * $2))" +repage -fx '(g-r > 0.3) ? 1 : 0' \
      -format '%[fx:int(1000*mean)]' info:)" -gt 30 ]
}

# play_session SECONDS [HOLD_SCALE]: plays the game started by launch_game for
# about SECONDS, from the boot menu back to it, the same way each time (RANDOM
# is seeded): the setup screen with every row and now and then the fullscreen
# switch, runs steered by keys and mouse through detections, retries and
# Escapes. HOLD_SCALE lengthens every key press for a slowed-down game.
play_session() {
  local until=$((SECONDS + $1)) k=${2:-1} cycle=0 keys=(w a s d Up Down Left Right r) i row
  RANDOM=2718
  while [ "$SECONDS" -lt "$until" ]; do
    cycle=$((cycle + 1))
    # The setup screen, opened with a click on SETTINGS.
    click_at 400 "$(menu_row_middle 1)" $((150 * k))
    xdotool mousemove --window "$gameWindow" 5 5
    if [ $((cycle % 4)) -eq 1 ]; then
      press Return $((150 * k))  # fullscreen on
      sleep $((1 * k))
      press Return $((150 * k))  # and off
      sleep $((1 * k))
    fi
    # Moves and changes, never one that leaves the screen (row 3) or
    # switches the window mode (row 0); the row is followed as it goes.
    row=0
    for i in $(seq 1 $((RANDOM % 8 + 3))); do
      case $((RANDOM % 3)) in
        0) press Up $((120 * k)); row=$(((row + 3) % 4)) ;;
        1) press Down $((120 * k)); row=$(((row + 1) % 4)) ;;
        2) if [ "$row" -eq 1 ] || [ "$row" -eq 2 ]; then
             if [ $((RANDOM % 2)) -eq 0 ]; then press Left $((120 * k)); else press Right $((120 * k)); fi
           fi ;;
      esac
    done
    # Escape saves like "[ SAVE & EXIT ]".
    press Escape $((150 * k))
    sleep 0.3
    # A run, started with a click on ENCRYPT.
    click_at 400 "$(menu_row_middle 0)" $((150 * k))
    for i in $(seq 1 $((RANDOM % 12 + 6))); do
      if [ $((RANDOM % 3)) -eq 0 ]; then
        xdotool mousemove_relative -- $((RANDOM % 61 - 30)) $((RANDOM % 41 - 20))
        sleep 0.2
      else
        press "${keys[$((RANDOM % ${#keys[@]}))]}" $(((RANDOM % 400 + 100) * k))
      fi
    done
    # From the run or from "DETECTED", Escape goes back to the boot menu.
    press Escape $((150 * k))
    sleep $((1 * k))
    kill -0 "$gamePid" 2>/dev/null || fail "the game died in cycle $cycle of the session"
  done
  echo "session: $cycle cycles in $1 s"
}

# Thousandths of a region in the HUD's own cyan (0, 220, 255), which nothing in
# the (darkened) scene of a paused run matches.
hud_cyan_level() { # FILE X Y W H
  convert "$1" -crop "$4x$5+$2+$3" +repage \
    -fx '(r<0.05 && g>0.82 && g<0.9 && b>0.96) ? 1 : 0' -format '%[fx:int(1000*mean)]' info:
}

# Whether the pause overlay's "PAUSED" title is on screen.
paused_shown() { [ "$(hud_cyan_level "$1" 330 190 140 30)" -gt 50 ]; }

# wait_paused SCRATCH.png WHAT: waits up to 10 s for the pause overlay.
wait_paused() {
  local i
  for i in $(seq 1 40); do
    shot "$1"
    paused_shown "$1" && return 0
    sleep 0.25
  done
  fail "$2: the run did not pause"
}
