#!/usr/bin/env bash
# Our recognition against the tesseract command line on the same images, in one run: a tall
# capture (tiled), a 1920 x 1080 screenshot, a 2560 x 1440 application window and a terminal
# filling a 1920 x 1080 screen. Each round times our read and the command's on every image, one
# after the other; the medians of the rounds, their ratio and the word accuracy of both are
# printed.
#
#   bench/text-recognition/compare.sh [build folder] [text height in pixels] [rounds] [images]
#   (defaults: build/bench, 15, 5, "capture screen interface terminal")
#
# Needs the tesseract command (Debian package tesseract-ocr) and python3.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/bench}"
size="${2:-15}"
rounds="${3:-5}"
images="${4:-capture screen interface terminal}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/text-recognition/bench.sh
source "$root/bench/text-recognition/bench.sh"

"$build/bin/text_recognition_bench" --pixel-size="$size" --fixture="$work"
declare -A benchmark=([capture]=tiledRead [screen]=screenshotRead/ [interface]=interfaceRead/ [terminal]=terminalRead/)
filter=""
for image in $images; do filter="${filter:+$filter|}${benchmark[$image]}"; done

# One OpenMP thread: on a busy machine the command's spinning OpenMP threads slow it down
# many times over, which would measure the machine's load rather than the engine.
theirs() {
  local start=$(date +%s%N)
  OMP_THREAD_LIMIT=1 tesseract "$work/$1.png" "$work/$1-theirs" -l eng >/dev/null 2>&1
  echo $(( ($(date +%s%N) - start) / 1000000 ))
}
ms() { python3 -c 'import json,sys; print(next(b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"] if b["name"].startswith(sys.argv[2])))' "$@"; }
for round in $(seq "$rounds"); do
  "$build/bin/text_recognition_bench" --pixel-size="$size" --benchmark_filter="$filter" \
    --benchmark_format=json >"$work/bench.json"
  for image in $images; do
    echo "$(ms "$work/bench.json" "${benchmark[$image]}") $(theirs "$image")" >>"$work/$image-times"
  done
done

mv "$work/ours.txt" "$work/capture-ours.txt"
mv "$work/truth.txt" "$work/capture-truth.txt"
headings=()
for image in $images; do headings+=("$image=${titles[$image]}"); done
python3 - "$work" "$size" "${headings[@]}" <<'PY'
import collections, statistics, sys
work, size = sys.argv[1], sys.argv[2]
titles = dict(argument.split("=", 1) for argument in sys.argv[3:])
if "capture" in titles:
    titles["capture"] += ", text of " + size + " pixels"
def words(name):
    return open(f"{work}/{name}", encoding="utf-8").read().split()
def accuracy(image, reader):
    truth = collections.Counter(words(f"{image}-truth.txt"))
    found = collections.Counter(words(f"{image}-{reader}.txt"))
    return sum(min(count, found[word]) for word, count in truth.items()) / sum(truth.values())
for image in titles:
    times = [tuple(map(float, line.split())) for line in open(f"{work}/{image}-times")]
    ours, theirs = statistics.median(t[0] for t in times), statistics.median(t[1] for t in times)
    ratios = sorted(t[0] / t[1] for t in times)
    print(f"{titles[image]}, {len(words(image + '-truth.txt'))} words, median of {len(times)} rounds")
    print(f"  our recognition    {ours:8.0f} ms   word accuracy {accuracy(image, 'ours'):.3f}")
    print(f"  tesseract command  {theirs:8.0f} ms   word accuracy {accuracy(image, 'theirs'):.3f}")
    print(f"  time ratio (ours / tesseract) {ours / theirs:.2f}   per round {' '.join(f'{r:.2f}' for r in ratios)}")
PY
