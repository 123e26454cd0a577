#!/usr/bin/env bash
# A full-display capture asked of the running application over D-Bus, as an outside caller
# asks it (TakeScreenshot("fullDisplay"), timed until the reply with the PNG), against scrot
# writing a PNG of the same display, in one run on one display per size. The application runs
# as shipped, so each capture opens in the Editor. The capture service and encoder
# alone, in process, are timed by screen_capture_bench itself.
#
#   bench/screen-capture/compare.sh [WIDTHxHEIGHT …]   (default 2560x1440 3840x2160)
#
# See app-latency.sh for the rounds, the figures and the programs it needs.
exec "$(dirname "$0")/app-latency.sh" dbus "$@"
