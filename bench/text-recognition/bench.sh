# shellcheck shell=bash disable=SC2154 # $root and $build are the sourcing script's
# Sourced by compare.sh and network-steps.sh: the tesseract command is checked for, the bench
# program in $build is built when missing, and `titles` names the images its --fixture writes
# (DIR/IMAGE.png).
command -v tesseract >/dev/null || { echo "The tesseract command is missing (package tesseract-ocr)." >&2; exit 1; }
if [[ ! -x "$build/bin/text_recognition_bench" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTROPE_BUILD_BENCHMARKS=ON \
    -DZENTROPE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target text_recognition_bench >/dev/null
fi
# shellcheck disable=SC2034 # read by the scripts that source this one
declare -A titles=([capture]="tall capture 1170 x 9000 (tiled)" [screen]="screenshot 1920 x 1080"
  [interface]="application window 2560 x 1440" [terminal]="terminal 1920 x 1080")
