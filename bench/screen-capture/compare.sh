#!/usr/bin/env bash
# A full-display capture to PNG bytes through the capture service against scrot capturing the
# same display to a PNG file, in one run on one display: prints both times, the PNG sizes and
# their ratio. Without a DISPLAY it runs itself on a private Xvfb at 1920 × 1080.
#
#   bench/screen-capture/compare.sh [build folder]   (default build/bench)
#
# Needs scrot, and xvfb-run when there is no display.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/bench}"

command -v scrot >/dev/null || { echo "The scrot command is missing (package scrot)." >&2; exit 1; }
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build"
fi
if [[ ! -x "$build/bin/screen_capture_bench" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTROPE_BUILD_BENCHMARKS=ON \
    -DZENTROPE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target screen_capture_bench >/dev/null
fi

work="$(mktemp -d)"
exec 3> >("$build/bin/screen_capture_bench" --show-fixture >"$work/fixture.log" 2>&1)
trap 'exec 3>&-; rm -rf "$work"' EXIT
for _ in $(seq 50); do grep -q shown "$work/fixture.log" 2>/dev/null && break; sleep 0.1; done

"$build/bin/screen_capture_bench" --benchmark_filter=BM_FullDisplayToPNG --benchmark_min_time=2 \
  --benchmark_format=json >"$work/bench.json" 2>/dev/null
read -r ours_ms ours_bytes < <(python3 -c '
import json, sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
print(b["real_time"], int(b["png_bytes"]))' "$work/bench.json")

runs=20
start=$(date +%s%N)
for _ in $(seq $runs); do
  scrot --overwrite "$work/scrot.png"
done
theirs_ms=$(python3 -c "print(($(date +%s%N) - $start) / 1e6 / $runs)")
theirs_bytes=$(stat -c %s "$work/scrot.png")

python3 - "$ours_ms" "$ours_bytes" "$theirs_ms" "$theirs_bytes" <<'PY'
import sys
ours_ms, ours_bytes, theirs_ms, theirs_bytes = float(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
print(f"full display to PNG, same display and content")
print(f"capture service + encodePNG  {ours_ms:8.1f} ms   {ours_bytes:>9} bytes")
print(f"scrot (to a file)            {theirs_ms:8.1f} ms   {theirs_bytes:>9} bytes")
print(f"time ratio (ours / scrot) {ours_ms / theirs_ms:.2f}")
PY
