#!/usr/bin/env bash
# Records a moving full-screen pattern for 20 s with Zentrope's recorder and with FFmpeg's
# x11grab (libx264, preset veryfast, its default constant quality) on one 1920 × 1080 display in
# the same run, three times each, and prints the medians of frames written (counted by ffprobe;
# FFmpeg keeps the frames it grabbed as they came, without padding to a constant rate), frames
# taken late, CPU seconds and file sizes. Then turns 10 s of Zentrope's clip into a GIF with
# Zentrope's export and with FFmpeg's palettegen/paletteuse pipeline, three times each: median
# time and size.
#
#   bench/screen-recording/compare.sh [build folder]   (default build/bench)
#
# AREA=640x480 records that area at the display's top left instead of the whole display;
# SECONDS_RECORDED=10 records that long; CPUS=0,1 pins everything (the X server, the pattern and
# both recorders) to those cores, as on a two-core machine; GIF=0 leaves the GIF out. Needs ffmpeg and ffprobe, and
# xvfb-run when there is no display.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/bench}"
seconds="${SECONDS_RECORDED:-20}"
area="${AREA:-1920x1080}"
pin=()
[[ -n "${CPUS:-}" ]] && pin=(taskset -c "$CPUS")

command -v ffmpeg >/dev/null || { echo "The ffmpeg command is missing (package ffmpeg)." >&2; exit 1; }
if [[ -z "${DISPLAY:-}" ]]; then
  exec "${pin[@]}" xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build"
fi
if [[ ! -x "$build/bin/screen_recording_bench" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTROPE_BUILD_BENCHMARKS=ON \
    -DZENTROPE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target screen_recording_bench >/dev/null
fi
bench="$build/bin/screen_recording_bench"

work="$(mktemp -d)"
exec 3> >("${pin[@]}" "$bench" --pattern >"$work/pattern.log" 2>&1)
trap 'exec 3>&-; rm -rf "$work"' EXIT
for _ in $(seq 50); do grep -q shown "$work/pattern.log" 2>/dev/null && break; sleep 0.1; done

count() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }

for run in 1 2 3; do
  line=$("${pin[@]}" "$bench" --record "$seconds" "$work/ours-$run.mp4" "$area")
  echo "ours $run $line frames_probed=$(count "$work/ours-$run.mp4") bytes=$(stat -c %s "$work/ours-$run.mp4")" >>"$work/results"
  cpu=$("${pin[@]}" python3 - "$DISPLAY" "$seconds" "$work/theirs-$run.mp4" "$area" <<'PY'
import resource, subprocess, sys
display, seconds, out, area = sys.argv[1:5]
subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "x11grab", "-framerate", "30", "-video_size", area,
                "-i", display, "-t", seconds, "-fps_mode", "passthrough", "-c:v", "libx264", "-preset", "veryfast",
                out], check=True)
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{usage.ru_utime + usage.ru_stime:.3f}")
PY
)
  echo "theirs $run cpu=$cpu frames_probed=$(count "$work/theirs-$run.mp4") bytes=$(stat -c %s "$work/theirs-$run.mp4")" >>"$work/results"
done

clip="$work/ours-1.mp4"
gif="${GIF:-1}"
[[ "$gif" == 1 ]] && ZENTROPE_BENCH_CLIP="$clip" "$bench" --benchmark_filter=BM_GifExport --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$work/gif.json" 2>/dev/null
for run in 1 2 3; do
  [[ "$gif" == 1 ]] || break
  start=$(date +%s%N)
  ffmpeg -v error -y -ss 0 -t 10 -i "$clip" -filter_complex \
    "fps=15,scale='min(960,iw)':-2:flags=bicubic,split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse" \
    -loop 0 "$work/theirs.gif"
  echo "gif $(( ($(date +%s%N) - start) / 1000000 )) $(stat -c %s "$work/theirs.gif")" >>"$work/results"
done

python3 - "$work/results" "$work/gif.json" "$seconds" "$area" "$gif" <<'PY'
import json, re, statistics, sys
results, gif, seconds, area, withGif = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5] == "1"
rows = {"ours": [], "theirs": [], "gif": []}
for line in open(results):
    kind, rest = line.split(" ", 1)
    rows[kind].append(rest)
def med(kind, key):
    return statistics.median(float(re.search(key + r"=([\d.]+)", r).group(1)) for r in rows[kind])
print(f"recording {seconds} s of a moving {area} pattern at 30 fps, medians of 3 (expected {seconds * 30} frames)")
for kind in ("ours", "theirs"):
    for r in rows[kind]: print(f"  {kind} {r.strip()}")
print(f"zentrope recorder   frames {med('ours', 'frames_probed'):6.0f}   late {med('ours', 'late'):3.0f}   cpu {med('ours', 'cpu'):7.2f} s   {med('ours', 'bytes'):>10.0f} bytes")
print(f"ffmpeg x11grab      frames {med('theirs', 'frames_probed'):6.0f}              cpu {med('theirs', 'cpu'):7.2f} s   {med('theirs', 'bytes'):>10.0f} bytes")
print(f"cpu ratio (ours / ffmpeg) {med('ours', 'cpu') / med('theirs', 'cpu'):.2f}   size ratio {med('ours', 'bytes') / med('theirs', 'bytes'):.2f}")
if not withGif: sys.exit(0)
ours = next(b for b in json.load(open(gif))["benchmarks"] if b.get("aggregate_name") == "median")
theirs_ms = statistics.median(float(r.split()[0]) for r in rows["gif"])
theirs_bytes = statistics.median(float(r.split()[1]) for r in rows["gif"])
print("GIF of 10 s of that clip, medians of 3")
print(f"zentrope export     {ours['real_time']:8.0f} ms   {ours['gif_bytes']:>10.0f} bytes")
print(f"ffmpeg palettegen   {theirs_ms:8.0f} ms   {theirs_bytes:>10.0f} bytes")
print(f"time ratio (ours / ffmpeg) {ours['real_time'] / theirs_ms:.2f}")
PY
