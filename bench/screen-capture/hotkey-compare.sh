#!/usr/bin/env bash
# What a user waits for: from the full-display hot key (Ctrl+Alt+1) until the clipboard offers
# image/png, against scrot writing a PNG of the same display, in one run on one display per
# size. The application runs as shipped, so each capture opens in the Editor; the first capture
# after start is shown apart, since it pays for what start-up left cold.
#
#   bench/screen-capture/hotkey-compare.sh [WIDTHxHEIGHT …]   (default 2560x1440 3840x2160)
#
# See app-latency.sh for the rounds, the figures and the programs it needs.
exec "$(dirname "$0")/app-latency.sh" hotkey "$@"
