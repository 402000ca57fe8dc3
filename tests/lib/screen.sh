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
