# The virtual display that the scripts start when there is none (sourced).
# -noreset: by default the X server resets itself each time its last client
# disconnects and refuses connections while it does. Between two tests, or after
# a short-lived xdotool call, there often is no client, so a game starting at
# that moment failed to open the display at random.
# xvfbScreen, when set before sourcing, sizes the screen (the benchmarks want 1920 x 1080).
xvfbServerArgs="-screen 0 ${xvfbScreen:-1280x720x24} +extension GLX -noreset"
