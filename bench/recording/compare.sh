#!/usr/bin/env bash
# Ten-second recordings of a moving 30 fps picture (FFmpeg's test source played by ffplay) made
# as a person makes them, against FFmpeg's x11grab with the same encoder settings (libx264
# veryfast, High, crf 23, zerolatency, no B-frames, a key frame every 60), everything pinned to
# two cores, the runs of the two interleaved:
#
#   bench/recording/compare.sh            (RUNS=10 recordings each, CPUS=6,7, SECONDS_RECORDED=10)
#
# Ours: the running application, Ctrl+Alt+6, a drag over the picture's 640 × 480 pixels,
# Ctrl+Alt+6 after the time, and the review window's file. FFmpeg: x11grab of the same pixels
# for the same time, its frames passed through as grabbed. For each recording: the frames in the
# file (ffprobe -count_frames) against the 30 a second its length asks for, the longest gap
# between two frames, gaps of 50 ms or more, CPU seconds (ours: the application's, from the
# drag's release to the stopping key, so the overlay and the review window are left out;
# FFmpeg's: its whole process) and bytes. ZENTROPE_PROGRAM names the program (default
# build/bench/bin/zentrope). Needs ffmpeg, ffplay, ffprobe, xdotool, openbox, xvfb-run and
# dbus-run-session.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
program="${ZENTROPE_PROGRAM:-$root/build/bench/bin/zentrope}"
runs="${RUNS:-10}"
seconds="${SECONDS_RECORDED:-10}"
cpus="${CPUS:-6,7}"
# The picture's place on the display, and so the area both record.
left=100 top=100 width=640 height=480

for tool in ffmpeg ffplay ffprobe xdotool openbox xvfb-run dbus-run-session taskset; do
  command -v "$tool" >/dev/null || { echo "The $tool command is missing." >&2; exit 1; }
done
[[ -x "$program" ]] || { echo "No program at $program: build the zentrope target (build/bench)." >&2; exit 1; }

if [[ "${1:-}" != "--inside" ]]; then
  # The X server, the picture, the application and FFmpeg all share the two cores.
  exec taskset -c "$cpus" dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" --inside
fi

work="$(mktemp -d)"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$work/out"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$work"' EXIT

openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
ffplay -v error -an -noborder -left "$left" -top "$top" -window_title picture \
  -f lavfi -i "testsrc=size=${width}x${height}:rate=30" >/dev/null 2>&1 &
pids+=($!)
"$program" 2>"$work/zentrope.log" &
zentrope=$!
pids+=($zentrope)
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:com.zentrope.app 2>/dev/null | grep -q true && break
  sleep 0.1
done
sleep 1
picture="$(xdotool search --name '^picture$' | head -1)"
xdotool windowmove "$picture" "$left" "$top" windowraise "$picture"
sleep 0.5

cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
ticks=$(getconf CLK_TCK)
# Whether a visible window of the application covers the whole display: the area overlay.
overlay_shows() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$zentrope" 2>/dev/null); do
    xdotool getwindowgeometry "$window" 2>/dev/null | grep -q 'Geometry: 1920x1080' && return 0
  done
  return 1
}
wait_for() { for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done; return 1; }
review_window() { xdotool search --onlyvisible --name '^Screen Recording$' 2>/dev/null | head -1; }
review_shown() { [[ -n "$(review_window)" ]]; }
review_gone() { [[ -z "$(review_window)" ]]; }

ours() {
  local run=$1 before after window file
  xdotool key ctrl+alt+6
  wait_for overlay_shows || { echo "ours $run failed: no overlay" >&2; return 1; }
  xdotool mousemove "$left" "$top" mousedown 1
  for i in 1 2 3 4 5; do xdotool mousemove $((left + i * width / 5)) $((top + i * height / 5)); done
  before=$(cpu "$zentrope")
  xdotool mouseup 1
  sleep "$seconds"
  after=$(cpu "$zentrope")
  xdotool key ctrl+alt+6
  wait_for review_shown || { echo "ours $run failed: no review window" >&2; return 1; }
  file="$(ls -t "$XDG_CACHE_HOME"/com.zentrope.app*/captures/*.mp4 | head -1)"
  cp "$file" "$work/out/ours-$run.mp4"
  window="$(review_window)"
  xdotool windowactivate --sync "$window" key Escape 2>/dev/null || xdotool windowclose "$window"
  wait_for review_gone || true
  echo "ours $run cpu=$(awk -v a="$after" -v b="$before" -v t="$ticks" 'BEGIN { print (a - b) / t }')" >>"$work/results"
}

theirs() {
  local run=$1 TIMEFORMAT='%U %S'
  { time ffmpeg -v error -y -f x11grab -framerate 30 -video_size "${width}x${height}" -i "$DISPLAY+$left,$top" \
      -t "$seconds" -fps_mode passthrough -pix_fmt yuv420p -c:v libx264 -preset veryfast -profile:v high -crf 23 \
      -tune zerolatency -bf 0 -g 60 "$work/out/theirs-$run.mp4" 2>>"$work/ffmpeg.log"; } 2>"$work/time"
  echo "theirs $run cpu=$(awk '{ print $1 + $2 }' "$work/time")" >>"$work/results"
}

for run in $(seq "$runs"); do
  ours "$run"
  sleep 1
  theirs "$run"
  sleep 1
done

python3 - "$work/results" "$work/out" "$seconds" <<'PY'
import json, re, statistics, subprocess, sys
results, out, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3])

def facts(path):
    probe = json.loads(subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=nb_read_frames,width,height:format=duration,size:frame=pts_time", "-of", "json", path],
        capture_output=True, text=True, check=True).stdout)
    times = [float(f["pts_time"]) for f in probe["frames"] if "pts_time" in f]
    gaps = [b - a for a, b in zip(times, times[1:])]
    duration = float(probe["format"]["duration"])
    stream = probe["streams"][0]
    return {"frames": int(stream["nb_read_frames"]), "expected": round(duration * 30),
            "longest": max(gaps) * 1000 if gaps else 0, "gaps": sum(g >= 0.05 for g in gaps),
            "bytes": int(probe["format"]["size"]), "size": f"{stream['width']}x{stream['height']}"}

rows = {"ours": [], "theirs": []}
for line in open(results):
    kind, run, cpu = line.split()
    row = facts(f"{out}/{kind}-{run}.mp4")
    row["cpu"] = float(cpu.split("=")[1])
    rows[kind].append(row)
    print(f"{kind:6} {run:>2}  {row['size']}  frames {row['frames']:4} of {row['expected']:4}  "
          f"longest gap {row['longest']:5.0f} ms  gaps ≥ 50 ms {row['gaps']:3}  cpu {row['cpu']:6.2f} s  "
          f"{row['bytes']:>9} bytes")

def med(kind, key): return statistics.median(r[key] for r in rows[kind])
print(f"\n{seconds} s of a moving 30 fps picture, 640 × 480, two cores; medians of {len(rows['ours'])}")
for kind, name in (("ours", "zentrope"), ("theirs", "ffmpeg x11grab")):
    kept = [r["frames"] / r["expected"] for r in rows[kind]]
    print(f"{name:15} kept {min(r['frames'] for r in rows[kind])}–{max(r['frames'] for r in rows[kind])} frames "
          f"({min(kept):.1%}–{max(kept):.1%} of the length's), recordings with a gap ≥ 50 ms: "
          f"{sum(r['gaps'] > 0 for r in rows[kind])}, cpu {med(kind, 'cpu'):.2f} s, {med(kind, 'bytes'):.0f} bytes")
print(f"cpu ratio (ours / ffmpeg) {med('ours', 'cpu') / med('theirs', 'cpu'):.2f}   "
      f"size ratio {med('ours', 'bytes') / med('theirs', 'bytes'):.2f}")
PY
