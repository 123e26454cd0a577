#!/usr/bin/env bash
# Tiled recognition against the tesseract command line on the same tall capture and on the same
# screenshot, in one run: prints both times, their ratio and the word accuracy of both.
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
"$build/bin/text_recognition_bench" --pixel-size="$size" --benchmark_filter='tiledRead|screenshotRead/' \
  --benchmark_format=json >"$work/bench.json"
ms() { python3 -c 'import json,sys; print(next(b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"] if b["name"].startswith(sys.argv[2])))' "$work/bench.json" "$1"; }
ours_ms=$(ms tiledRead)
screen_ours_ms=$(ms screenshotRead)

# One OpenMP thread: on a busy machine the command's spinning OpenMP threads slow it down
# many times over, which would measure the machine's load rather than the engine.
theirs() {
  local start=$(date +%s%N)
  OMP_THREAD_LIMIT=1 tesseract "$work/$1.png" "$work/$2" -l eng >/dev/null 2>&1
  echo $(( ($(date +%s%N) - start) / 1000000 ))
}
theirs_ms=$(theirs capture theirs)
screen_theirs_ms=$(theirs screen screen-theirs)

python3 - "$work" "$ours_ms" "$theirs_ms" "$size" "$screen_ours_ms" "$screen_theirs_ms" <<'PY'
import collections, sys
work, ours_ms, theirs_ms = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
screen_ours_ms, screen_theirs_ms = float(sys.argv[5]), float(sys.argv[6])
def words(name):
    return open(f"{work}/{name}", encoding="utf-8").read().split()
def accuracy(truth_name, name):
    truth = collections.Counter(words(truth_name))
    found = collections.Counter(words(name))
    return sum(min(count, found[word]) for word, count in truth.items()) / sum(truth.values())
print(f"capture 1170 x 9000, {len(words('truth.txt'))} words of {sys.argv[4]} pixels")
print(f"tiled recognition  {ours_ms:8.0f} ms   word accuracy {accuracy('truth.txt', 'ours.txt'):.3f}")
print(f"tesseract command  {theirs_ms:8.0f} ms   word accuracy {accuracy('truth.txt', 'theirs.txt'):.3f}")
print(f"time ratio (tiled / tesseract) {ours_ms / theirs_ms:.2f}")
print(f"screenshot 1920 x 1080, {len(words('screen-truth.txt'))} words")
print(f"our recognition    {screen_ours_ms:8.0f} ms   word accuracy {accuracy('screen-truth.txt', 'screen-ours.txt'):.3f}")
print(f"tesseract command  {screen_theirs_ms:8.0f} ms   word accuracy {accuracy('screen-truth.txt', 'screen-theirs.txt'):.3f}")
print(f"time ratio (ours / tesseract) {screen_ours_ms / screen_theirs_ms:.2f}")
PY
