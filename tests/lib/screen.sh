# The script tests' keys and looks at the game window (sourced by gui.sh and
# robustness.sh; the Wine tests put their own tap and shot over these).

# A key press held long enough to span a few frames even on a busy machine.
tap() { press "$1" 150; sleep 0.05; }

# shot FILE: the game window as PNG.
shot() { import -window "$gameWindow" "$1"; }

# How cyan a region is: mean of blue minus red, in thousandths.
cyan_level() { # FILE X Y W H
  convert "$1" -crop "$4x$5+$2+$3" +repage -fx 'b-r' -format '%[fx:int(1000*mean)]' info:
}

# Thousandths of a region in the "DETECTED" title's red (255, 50, 100).
red_level() { # FILE X Y W H
  convert "$1" -crop "$4x$5+$2+$3" +repage \
    -fx '(r>0.9 && g<0.35 && b>0.25 && b<0.55) ? 1 : 0' -format '%[fx:int(1000*mean)]' info:
}

# Where the boot menu's entries and the setup screen's rows sit, as the game lays them
# out (tests/tools/screen_layout), in a window of 800 x 450 unless W H are given.
screen_layout() { # W H
  "${SCREEN_LAYOUT:?SCREEN_LAYOUT names the screen_layout tool}" "$1" "$2"
}
menu_row() { # ENTRY [W H]: "TOP HEIGHT" of the entry's box
  screen_layout "${2:-800}" "${3:-450}" | awk -v i="$1" '$1 == "menu" && $2 == i { print $3, $4 }'
}
setup_row() { # PAGE ROW [W H]: "X Y WIDTH HEIGHT" of the row's box
  screen_layout "${3:-800}" "${4:-450}" |
    awk -v p="$1" -v i="$2" '$1 == "setup" && $2 == p && $3 == i { print $4, $5, $6, $7 }'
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
