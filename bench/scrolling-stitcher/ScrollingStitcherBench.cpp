// Stitching the frames of a scrolling capture of a 1920 × 1080 viewport that moves 540 rows per
// step, as a capture of the whole default maximum height (20,000 pixels) would. "stitch" matches
// and appends N frames and reports the time per frame; BigO fits its cost to N, which must come
// out linear. "makeImage" copies the kept rows once into the result; its cost follows the
// result's height, mostly the first touch of that much fresh memory.

#include "ScrollingCaptureStitcher.h"
#include "ScrollingCaptureTestImages.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace zentrope;

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr int step = 540;
constexpr int maximumHeight = 20000;
// Enough frames to reach the maximum height.
constexpr int frameCount = (maximumHeight - frameHeight) / step + 2;

const std::vector<ImageRef>& frames() {
    static const std::vector<ImageRef> all = [] {
        const QImage page = testing::scrollingDocument(frameWidth, frameHeight + step * (frameCount - 1))
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        std::vector<ImageRef> result;
        for (int i = 0; i < frameCount; ++i) result.push_back(testing::viewportFrame(page, i * step, frameHeight));
        return result;
    }();
    return all;
}

void stitch(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::vector<ImageRef>& all = frames();
    for (auto _ : state) {
        auto stitcher = ScrollingCaptureStitcher::make(all[0], maximumHeight);
        for (int i = 1; i < count; ++i) {
            auto result = stitcher->append(all[i], std::nullopt, std::nullopt);
            if (!result || result->displacement != step) state.SkipWithError("a frame did not match");
        }
        benchmark::DoNotOptimize(stitcher);
    }
    state.SetComplexityN(count);
    state.counters["frames"] = count;
    state.counters["time per frame"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(stitch)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Arg(frameCount)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The final image alone: rows copied once from the frames, then converted in place.
void makeImage(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::vector<ImageRef>& all = frames();
    auto stitcher = ScrollingCaptureStitcher::make(all[0], maximumHeight);
    for (int i = 1; i < count; ++i) (void)stitcher->append(all[i], std::nullopt, std::nullopt);
    for (auto _ : state) {
        auto image = stitcher->makeImage();
        benchmark::DoNotOptimize(image);
    }
    state.counters["height"] = stitcher->height();
    state.counters["time per row"] = benchmark::Counter(double(stitcher->height()),
                                                        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(makeImage)->Arg(2)->Arg(10)->Arg(frameCount)->Unit(benchmark::kMillisecond);

void fingerprint(benchmark::State& state) {
    const ImageRef& frame = frames()[0];
    for (auto _ : state) benchmark::DoNotOptimize(ScrollingFrameFingerprint::make(*frame));
}
BENCHMARK(fingerprint)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
