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
# last. A second line looks at the run of our captures as a whole: the median of its slow half
# (the captures slower than the median) against that of its fast half, beside the same for
# scrot, and every other capture's median (odd against even in each round); the application's
# processor time for each capture (from its start until the next capture's, or until the
# application is idle after a round), median and slow half. ZENTROPE_PROGRAM and BENCH_BIN name
# the programs (default build/bench/bin/…). PAUSE=1500 waits that many ms before each of our
# captures (default 200); CPUS=6,7 pins everything (the X server, the application, scrot) to
# those cores, as on a two-core machine; RAW=file adds capture_latency's lines to that file.
# ZENTROPE_BENCH_WITHOUT_LINK_READ=1 runs a benchmark build without the background read for
# links, to compare. Needs scrot, xprop, openbox, xvfb-run and dbus-run-session.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${BENCH_BIN:-$root/build/bench/bin}"
program="${ZENTROPE_PROGRAM:-$bin/zentrope}"
rounds="${ROUNDS:-8}"
per_round="${PER_ROUND:-10}"
pause="${PAUSE:-200}"
pin=()
[[ -n "${CPUS:-}" ]] && pin=(taskset -c "$CPUS")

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
  "$bin/capture_latency" "$path" --pid "$zentrope" --rounds "$rounds" --per-round "$per_round" --pause "$pause"
  exit 0
fi

path="${1:?dbus or hotkey}"
shift
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(2560x1440 3840x2160)
for size in "${sizes[@]}"; do
  "${pin[@]}" dbus-run-session -- xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp" "$0" --inside "$path" |
    tee -a "${RAW:-/dev/null}" | python3 -c '
import statistics, sys
size, path = sys.argv[1], sys.argv[2]
ours, theirs, cpu, ratios, rss, first = [], [], [], [], {}, None
odd, even = [], []
rounds = {}
for line in sys.stdin:
    kind, key, value = line.split()
    if kind == "first": first = float(value)
    elif kind == "rss": rss[key] = int(value)
    else: rounds.setdefault(int(key), {}).setdefault(kind, []).append(float(value))
for r in rounds.values():
    ours += r["ours"]; theirs += r["scrot"]; cpu += r.get("cpu", [])
    odd += r["ours"][0::2]; even += r["ours"][1::2]
    ratios.append(statistics.median(r["ours"]) / statistics.median(r["scrot"]))
def spread(values):
    q = statistics.quantiles(values, n=10)
    return f"{q[0]:.0f}–{q[-1]:.0f}"
def halves(values):
    ordered = sorted(values)
    half = len(ordered) // 2
    return statistics.median(ordered[:half]), statistics.median(ordered[len(ordered) - half:])
mo, ms = statistics.median(ours), statistics.median(theirs)
rss_first, rss_last = rss.get("first", 0) // 1024, rss.get("last", 0) // 1024
print(f"{size} {path}: ours median {mo:.1f} ms ({spread(ours)}, slowest {max(ours):.0f}), "
      f"scrot median {ms:.1f} ms ({spread(theirs)}); ratio {mo / ms:.2f} "
      f"(per round {min(ratios):.2f}–{max(ratios):.2f}); first {first:.0f} ms = {first / mo:.2f}× median; "
      f"RSS {rss_first} MB after the first, {rss_last} MB after {len(ours) + 1}")
fast, slow = halves(ours)
scrot_fast, scrot_slow = halves(theirs)
cpu_fast, cpu_slow = halves(cpu)
print(f"  run of {len(ours)}: slow half {slow:.1f} ms = {slow / fast:.2f}× the fast half "
      f"(scrot {scrot_slow:.1f} ms = {scrot_slow / scrot_fast:.2f}×), {slow / scrot_slow:.2f}× that of scrot; "
      f"every other capture {statistics.median(odd):.1f} / {statistics.median(even):.1f} ms; "
      f"CPU per capture median {statistics.median(cpu):.0f} ms, slow half {cpu_slow:.0f} ms = {cpu_slow / cpu_fast:.2f}× the fast half")
' "$size" "$path"
done
