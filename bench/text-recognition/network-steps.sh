#!/usr/bin/env bash
# The work of the engine's line model for our read and for the tesseract command on the same
# images: how many times each multiplies a layer's weights by its input, counted by a small
# library preloaded into both. Unlike times, the counts do not move with the machine's load,
# so they show what a change to the reading costs or saves from one run to the next.
#
#   bench/text-recognition/network-steps.sh [build folder] [text height in pixels] [images]
#   (defaults: build/bench, 15, "capture screen interface terminal"; the images of compare.sh)
#
# Needs the tesseract command (Debian package tesseract-ocr) and a C++ compiler. The count
# hooks one function of the engine's library, WeightMatrix::MatrixDotVector for 8-bit
# weights (the models of the Debian packages are 8-bit); a library without it counts nothing
# and the script says so.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/bench}"
size="${2:-15}"
images="${3:-capture screen interface terminal}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/text-recognition/bench.sh
source "$root/bench/text-recognition/bench.sh"

cat >"$work/count.cpp" <<'CPP'
#include <dlfcn.h>
#include <atomic>
#include <cstdio>
namespace {
constexpr const char* name = "_ZNK9tesseract12WeightMatrix15MatrixDotVectorEPKaPf";
using Multiply = void (*)(const void*, const signed char*, float*);
std::atomic<long> steps{0};
struct Report {
    ~Report() { std::fprintf(stderr, "network steps: %ld\n", steps.load()); }
} report;
}
// Member functions take the object first, so this stands in for the const member function.
extern "C" void countedMultiply(const void* matrix, const signed char* input, float* output)
    __asm__("_ZNK9tesseract12WeightMatrix15MatrixDotVectorEPKaPf");
extern "C" void countedMultiply(const void* matrix, const signed char* input, float* output)
{
    static const auto multiply = reinterpret_cast<Multiply>(dlsym(RTLD_NEXT, name));
    ++steps;
    multiply(matrix, input, output);
}
CPP
c++ -O2 -shared -fPIC "$work/count.cpp" -o "$work/count.so" -ldl

"$build/bin/text_recognition_bench" --pixel-size="$size" --fixture="$work" >/dev/null 2>"$work/fixture.log" \
  || { cat "$work/fixture.log" >&2; exit 1; }
steps() { LD_PRELOAD="$work/count.so" "$@" 2>&1 >/dev/null | sed -n 's/^network steps: //p' | tail -1; }
printf '%-36s %12s %12s %6s\n' "image, text of $size pixels" ours command ratio
for image in $images; do
  png="$work/$image.png"
  ours=$(steps "$build/bin/text_recognition_bench" --read="$png")
  theirs=$(steps env OMP_THREAD_LIMIT=1 tesseract "$png" - -l eng)
  if [[ -z "$ours" || -z "$theirs" || "$theirs" == 0 ]]; then
    echo "The engine's library has no $image count: it lacks the function this script hooks." >&2
    exit 1
  fi
  printf '%-36s %12s %12s %6s\n' "${titles[$image]}" "$ours" "$theirs" "$(python3 -c "print(f'{$ours / $theirs:.2f}')")"
done
