# The sound tests' ALSA set-up (sourced): a default device that converts to 16-bit
# stereo at 44100 Hz and hands everything to the capture probe, which paces it like a
# sound card and writes it to a raw file.

# capture_asoundrc FILE PROBE CAPTURE: writes that set-up to FILE (a HOME's .asoundrc).
capture_asoundrc() {
  cat >"$1" <<ASOUND
pcm.!default {
    type plug
    slave {
        pcm "dazocapture"
        format S16_LE
        rate 44100
        channels 2
    }
}
pcm.dazocapture {
    type file
    slave.pcm "null"
    file "|$2 pace $3"
    format "raw"
}
ASOUND
}
