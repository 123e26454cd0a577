#!/usr/bin/env bash
# read_text through zentrope-mcp (one tools/call round trip to the running application)
# against the recognition alone on the same rendered image, in one run: prints the medians of
# five repetitions and the bridge's overhead as a ratio.
#
#   bench/agent-bridge/compare.sh [build folder]      (default: build/bench)
#
# Needs an X server (DISPLAY; xvfb-run works), a D-Bus session (one is started when missing)
# and python3. The application runs with a throw-away home whose settings switch agents on.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/bench}"
[ -n "${DISPLAY:-}" ] || { echo "Needs an X server: run it under xvfb-run." >&2; exit 1; }
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then exec dbus-run-session -- "$0" "$@"; fi
if [[ ! -x "$build/bin/agent_bridge_bench" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTROPE_BUILD_BENCHMARKS=ON \
    -DZENTROPE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target agent_bridge_bench >/dev/null
fi
bundle=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get("CFBundleIdentifier","com.zentrope.app"))' \
  "$build/share/zentrope/Info.json")

work="$(mktemp -d)"
app=""
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
# One OpenMP thread on both sides: recogniser threads that spin while waiting would otherwise
# measure the machine's load rather than the bridge.
export OMP_THREAD_LIMIT=1
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/$bundle"
printf '{"zentrope.agents.enabled": true}\n' > "$XDG_CONFIG_HOME/$bundle/defaults.json"
"$build/bin/zentrope" 2>/dev/null &
app=$!
for _ in $(seq 1 300); do [ -S "$HOME/.local/share/$bundle/agent.sock" ] && break; sleep 0.1; done

# One program run per side, so that the recogniser threads one side leaves behind never weigh on
# the other side's time.
for side in recognitionAlone readTextThroughMcp; do
  "$build/bin/agent_bridge_bench" --fixture="$work" --benchmark_filter="^$side" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$work/$side.json"
done
python3 - "$work/recognitionAlone.json" "$work/readTextThroughMcp.json" <<'PY'
import json, sys
medians = {b["run_name"].split("/")[0]: b["real_time"] for path in sys.argv[1:]
           for b in json.load(open(path))["benchmarks"] if b.get("aggregate_name") == "median"}
alone, bridged = medians["recognitionAlone"], medians["readTextThroughMcp"]
print("rendered text image 1200 x 420, eight lines; medians of five repetitions")
print(f"recognition alone               {alone:8.1f} ms")
print(f"read_text through zentrope-mcp  {bridged:8.1f} ms")
print(f"bridge overhead ratio (read_text / recognition) {bridged / alone:.2f}  (+{bridged - alone:.1f} ms)")
PY
