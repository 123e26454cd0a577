#!/usr/bin/env bash
# The running application, as shipped (default settings: a full-display capture opens in the
# Editor, whose background read for links runs after it), timed from outside against scrot on
# the same display in the same run:
#
#   bench/screen-capture/app-latency.sh dbus|hotkey [WIDTHxHEIGHT …]   (default 2560x1440 3840x2160)
#
# dbus: the automation method TakeScreenshot("fullDisplay") until its reply with the PNG;
# hotkey: from the press of Ctrl+Alt+1's 1 (through XTest, the modifiers already down) until the
# clipboard offers image/png. Each size runs on a private Xvfb and D-Bus session with openbox and
# a throw-away home, showing the desktop-like picture of screen_capture_bench in a desktop window
# that draws again what our windows uncover, as desktop environments do. Rounds of ours and
# scrot alternate (ROUNDS × PER_ROUND each, default 8 × 10, so 80 captures after the first); the
# table gives medians, the spread (10th–90th percentile), the slowest capture, the first capture
# after start, and the application's resident memory after the first capture and after the
# last. ZENTROPE_PROGRAM and BENCH_BIN name the programs (default build/bench/bin/…).
# ZENTROPE_BENCH_WITHOUT_LINK_READ=1 runs a benchmark build without the background read for
# links, to compare. Needs scrot, xprop, openbox, xvfb-run and dbus-run-session.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${BENCH_BIN:-$root/build/bench/bin}"
program="${ZENTROPE_PROGRAM:-$bin/zentrope}"
rounds="${ROUNDS:-8}"
per_round="${PER_ROUND:-10}"

for tool in scrot xprop openbox xvfb-run dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "The $tool command is missing." >&2; exit 1; }
done

# One size, inside its own X server and bus: prints capture_latency's lines.
if [[ "${1:-}" == "--inside" ]]; then
  path="$2"
  work="$(mktemp -d)"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
  mkdir -p "$HOME"
  # A desktop has a window manager, which frames, unmaps and maps the application's windows.
  openbox >/dev/null 2>&1 &
  manager=$!
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
  exec 3> >("$bin/screen_capture_bench" --show-fixture >"$work/fixture.log" 2>&1)
  "$program" 2>"$work/zentrope.log" &
  zentrope=$!
  trap 'kill $zentrope $manager 2>/dev/null; wait $zentrope 2>/dev/null; exec 3>&-; [[ -n "${KEEP_LOG:-}" ]] && cp "$work/zentrope.log" "$KEEP_LOG"; rm -rf "$work"' EXIT
  for _ in $(seq 100); do grep -q shown "$work/fixture.log" 2>/dev/null && break; sleep 0.1; done
  # Started once its name is on the bus, which comes after its hot keys are grabbed.
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:com.zentrope.app 2>/dev/null | grep -q true && break
    sleep 0.1
  done
  sleep 1
  "$bin/capture_latency" "$path" --pid "$zentrope" --rounds "$rounds" --per-round "$per_round"
  exit 0
fi

path="${1:?dbus or hotkey}"
shift
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(2560x1440 3840x2160)
for size in "${sizes[@]}"; do
  dbus-run-session -- xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp" "$0" --inside "$path" |
    python3 -c '
import statistics, sys
size, path = sys.argv[1], sys.argv[2]
ours, theirs, ratios, rss, first = [], [], [], {}, None
rounds = {}
for line in sys.stdin:
    kind, key, value = line.split()
    if kind == "first": first = float(value)
    elif kind == "rss": rss[key] = int(value)
    else: rounds.setdefault(int(key), {}).setdefault(kind, []).append(float(value))
for r in rounds.values():
    ours += r["ours"]; theirs += r["scrot"]
    ratios.append(statistics.median(r["ours"]) / statistics.median(r["scrot"]))
def spread(values):
    q = statistics.quantiles(values, n=10)
    return f"{q[0]:.0f}–{q[-1]:.0f}"
mo, ms = statistics.median(ours), statistics.median(theirs)
rss_first, rss_last = rss.get("first", 0) // 1024, rss.get("last", 0) // 1024
print(f"{size} {path}: ours median {mo:.1f} ms ({spread(ours)}, slowest {max(ours):.0f}), "
      f"scrot median {ms:.1f} ms ({spread(theirs)}); ratio {mo / ms:.2f} "
      f"(per round {min(ratios):.2f}–{max(ratios):.2f}); first {first:.0f} ms = {first / mo:.2f}× median; "
      f"RSS {rss_first} MB after the first, {rss_last} MB after {len(ours) + 1}")
' "$size" "$path"
done
