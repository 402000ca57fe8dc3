# The script tests' keys, clicks and looks at the game window, the rows of its menus,
# and the game's ready line (sourced by gui.sh and robustness.sh; the Wine tests put
# their own tap and shot over these).

# game_ready LOG: whether the game's log holds its ready line, "dazo 1.2.3: ready,
# 800 x 450, sound on", printed once the window, OpenGL and sound are up and the first
# frame is about to be drawn.
game_ready() { grep -q '^dazo [^ ]*: ready, ' "$1" 2>/dev/null; }

# A key press held long enough to span a few frames even on a busy machine.
tap() { press "$1" 150; sleep 0.05; }

# click_at X Y [HOLD_MS]: a real left click at a window position.
click_at() {
  local hold
  hold=$(awk "BEGIN { print ${3:-150} / 1000 }")
  xdotool mousemove --window "$gameWindow" "$1" "$2"
  sleep "$hold"
  xdotool mousedown 1
  sleep "$hold"
  xdotool mouseup 1
  sleep 0.2
}

window_size() { xdotool getwindowgeometry "$gameWindow" | sed -n 's/.*Geometry: *//p'; }

# wait_for_size WxH: until the window has that size, for up to 10 s.
wait_for_size() {
  for _ in $(seq 1 100); do
    [ "$(window_size)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "window is $(window_size), expected $1"
}

# shot FILE: the game window as PNG.
shot() { import -window "$gameWindow" "$1"; }

# How cyan a region is: mean of blue minus red, in thousandths.
cyan_level() { # FILE X Y W H
  convert "$1" -crop "$4x$5+$2+$3" +repage -fx 'b-r' -format '%[fx:int(1000*mean)]' info:
}

# Thousandths of a region in the "DETECTED" title's red (255, 50, 100).
# colour_level FILE X Y W H R G B: thousandths of a region drawn in one exact colour
# (the HUD's cyan, the readout's green), which neither the tunnel nor the menus use at
# full strength.
colour_level() {
  convert "$1" -crop "$4x$5+$2+$3" +repage \
    -fx "(abs(r*255-$6)<6 && abs(g*255-$7)<6 && abs(b*255-$8)<6) ? 1 : 0" -format '%[fx:int(1000*mean)]' info:
}
red_level() { # FILE X Y W H
  convert "$1" -crop "$4x$5+$2+$3" +repage \
    -fx '(r>0.9 && g<0.35 && b>0.25 && b<0.55) ? 1 : 0' -format '%[fx:int(1000*mean)]' info:
}

# detected_shown FILE: whether the red "DETECTED" title is in the frame.
detected_shown() { [ "$(red_level "$1" 250 165 300 40)" -gt 50 ]; }

# wait_for_detected SCRATCH.png: shoots the window until "DETECTED" shows, for up to
# two minutes.
wait_for_detected() {
  local deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    shot "$1"
    detected_shown "$1" && return 0
    sleep 0.25
  done
  fail "the ship was never detected"
}

# Where the boot menu's entries and the setup screen's rows sit, as the game lays them
# out (tests/tools/screen_layout), in a window of 800 x 450 unless W H are given.
screen_layout() { # W H
  "${SCREEN_LAYOUT:?SCREEN_LAYOUT names the screen_layout tool}" "$1" "$2"
}
menu_row() { # ENTRY [W H]: "TOP HEIGHT" of the entry's box
  screen_layout "${2:-800}" "${3:-450}" | awk -v i="$1" '$1 == "menu" && $2 == i { print $3, $4 }'
}
setup_row_named() { # LABEL: "PAGE ROW" of the setup row drawn with this label
  screen_layout 800 450 | awk -v l="$1" '$1 == "row" { label = $0; sub(/^row [0-9]+ [0-9]+ /, "", label); if (label == l) print $2, $3 }'
}
setup_row() { # PAGE ROW [W H]: "X Y WIDTH HEIGHT" of the row's box
  screen_layout "${3:-800}" "${4:-450}" |
    awk -v p="$1" -v i="$2" '$1 == "setup" && $2 == p && $3 == i { print $4, $5, $6, $7 }'
}
# most_cyan_box SCRATCH.png X WIDTH: of the boxes given on stdin as "INDEX TOP HEIGHT",
# the index of the one most cyan between X and X + WIDTH in a fresh shot of the window.
most_cyan_box() {
  local f=$1 best=-1 bestLevel=-100000 level index top height
  shot "$f"
  while read -r index top height; do
    level=$(cyan_level "$f" "$2" "$top" "$3" "$height")
    if [ "$level" -gt "$bestLevel" ]; then best=$index; bestLevel=$level; fi
  done
  echo "$best"
}
# Which boot-menu entry is highlighted at 800 x 450, of every entry the menu has,
# looked at over the labels' middle.
menu_highlight() { # SCRATCH.png
  screen_layout 800 450 | awk '$1 == "menu" { print $2, $3, $4 }' | most_cyan_box "$1" 350 100
}
# Which row of setup page PAGE is highlighted at 800 x 450, of every row the page has,
# looked at over the labels' column.
setup_highlight() { # PAGE SCRATCH.png
  screen_layout 800 450 | awk -v p="$1" '$1 == "setup" && $2 == p { print $3, $5, $7 }' | most_cyan_box "$2" 200 200
}
# expect_highlight WANT WHAT PLACE COMMAND [ARG...]: fails unless COMMAND comes to print
# WANT. A busy machine may take a while to show the frame, so it looks again for up to
# 20 s.
expect_highlight() {
  local want=$1 what=$2 place=$3 got deadline=$((SECONDS + 20))
  shift 3
  while :; do
    got=$("$@")
    [ "$got" = "$want" ] && return 0
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.1
  done
  fail "$what: $place highlight on $got, expected $want"
}
expect_menu() { # ENTRY SCRATCH.png WHAT
  expect_highlight "$1" "$3" "the menu's" menu_highlight "$2"
}
expect_setup() { # PAGE ROW SCRATCH.png WHAT
  expect_highlight "$2" "$4" "setup page $1's" setup_highlight "$1" "$3"
}
menu_row_middle() { # ENTRY [W H]: the y through the middle of the entry
  local top height
  read -r top height < <(menu_row "$@")
  echo $((top + height / 2))
}
setup_row_middle() { # PAGE ROW [W H]: the y through the middle of the row
  local x y w h
  read -r x y w h < <(setup_row "$@")
  echo $((y + h / 2))
}
