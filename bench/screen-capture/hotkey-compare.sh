#!/usr/bin/env bash
# What a user waits for: from the full-display hot key (Ctrl+Alt+1) until the clipboard offers
# image/png, against scrot writing a PNG of the same display, in one run on one display. The
# first capture after start is shown apart, since it pays for what start-up left cold.
#
#   bench/screen-capture/hotkey-compare.sh [WIDTHxHEIGHT …]   (default 2560x1440 3840x2160)
#
# Each size runs on a private Xvfb and D-Bus session with a throw-away home, showing the
# desktop-like picture of screen_capture_bench. ZENTROPE_PROGRAM and SCREEN_CAPTURE_BENCH name
# the programs (default build/bench/bin/…). Needs scrot, xdotool, xclip, xvfb-run and
# dbus-run-session.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
program="${ZENTROPE_PROGRAM:-$root/build/bench/bin/zentrope}"
fixture="${SCREEN_CAPTURE_BENCH:-$root/build/bench/bin/screen_capture_bench}"
runs="${RUNS:-10}"

for tool in scrot xdotool xclip xvfb-run dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "The $tool command is missing." >&2; exit 1; }
done

# One size, inside its own X server and bus: prints "size first_ms hotkey_ms scrot_ms".
if [[ "${1:-}" == "--inside" ]]; then
  size="$2"
  work="$(mktemp -d)"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
  mkdir -p "$HOME"
  exec 3> >("$fixture" --show-fixture >"$work/fixture.log" 2>&1)
  "$program" 2>"$work/zentrope.log" &
  zentrope=$!
  trap 'kill $zentrope 2>/dev/null; exec 3>&-; rm -rf "$work"' EXIT
  for _ in $(seq 100); do grep -q shown "$work/fixture.log" 2>/dev/null && break; sleep 0.1; done
  # Started once its hot keys are grabbed: a press before that would reach nobody.
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:com.zentrope.app 2>/dev/null | grep -q true && break
    sleep 0.1
  done
  sleep 1

  now() { date +%s%N; }
  offered() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -q '^image/png$'; }
  one_capture() {
    printf 'x' | xclip -selection clipboard
    until ! offered; do sleep 0.01; done
    local start; start=$(now)
    xdotool key ctrl+alt+1
    until offered; do :; done
    echo $(( ($(now) - start) / 1000 ))
  }
  first_us=$(one_capture)
  total=0
  for _ in $(seq "$runs"); do sleep 0.5; total=$(( total + $(one_capture) )); done
  hotkey_us=$(( total / runs ))

  start=$(now)
  for _ in $(seq "$runs"); do scrot --overwrite "$work/scrot.png"; done
  scrot_us=$(( ($(now) - start) / 1000 / runs ))
  echo "$size $first_us $hotkey_us $scrot_us"
  exit 0
fi

sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(2560x1440 3840x2160)
printf '%-10s %14s %14s %10s %8s\n' display "first (ms)" "hot key (ms)" "scrot (ms)" ratio
for size in "${sizes[@]}"; do
  read -r shown first hotkey theirs < <(dbus-run-session -- xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp" \
    "$0" --inside "$size")
  python3 -c "import sys; s, f, h, t = sys.argv[1], *map(int, sys.argv[2:]); \
print(f'{s:<10} {f/1000:14.1f} {h/1000:14.1f} {t/1000:10.1f} {h/t:8.2f}')" "$shown" "$first" "$hotkey" "$theirs"
done
