#!/usr/bin/env bash
# Tiled recognition against the tesseract command line on the same tall capture, in one run:
# prints both times, their ratio and the word accuracy of both.
#
#   bench/text-recognition/compare.sh [build folder] [text height in pixels]
#   (defaults: build/bench, 15)
#
# Needs the tesseract command (Debian package tesseract-ocr) and python3.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/bench}"
size="${2:-15}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

command -v tesseract >/dev/null || { echo "The tesseract command is missing (package tesseract-ocr)." >&2; exit 1; }
if [[ ! -x "$build/bin/text_recognition_bench" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTROPE_BUILD_BENCHMARKS=ON \
    -DZENTROPE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target text_recognition_bench >/dev/null
fi

"$build/bin/text_recognition_bench" --pixel-size="$size" --fixture="$work"
"$build/bin/text_recognition_bench" --pixel-size="$size" --benchmark_filter=tiledRead --benchmark_format=json >"$work/bench.json"
ours_ms=$(python3 -c 'import json,sys; b=json.load(open(sys.argv[1]))["benchmarks"][0]; print(b["real_time"])' "$work/bench.json")

# One OpenMP thread: on a busy machine the command's spinning OpenMP threads slow it down
# many times over, which would measure the machine's load rather than the engine.
start=$(date +%s%N)
OMP_THREAD_LIMIT=1 tesseract "$work/capture.png" "$work/theirs" -l eng >/dev/null 2>&1
theirs_ms=$(( ($(date +%s%N) - start) / 1000000 ))

python3 - "$work" "$ours_ms" "$theirs_ms" "$size" <<'PY'
import collections, sys
work, ours_ms, theirs_ms = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
def words(name):
    return open(f"{work}/{name}", encoding="utf-8").read().split()
truth = collections.Counter(words("truth.txt"))
total = sum(truth.values())
def accuracy(name):
    found = collections.Counter(words(name))
    return sum(min(count, found[word]) for word, count in truth.items()) / total
print(f"capture 1170 x 9000, {total} words of {sys.argv[4]} pixels")
print(f"tiled recognition  {ours_ms:8.0f} ms   word accuracy {accuracy('ours.txt'):.3f}")
print(f"tesseract command  {theirs_ms:8.0f} ms   word accuracy {accuracy('theirs.txt'):.3f}")
print(f"time ratio (tiled / tesseract) {ours_ms / theirs_ms:.2f}")
PY
