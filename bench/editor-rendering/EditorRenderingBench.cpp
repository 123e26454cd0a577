// The compositor over a 5K capture (5120 × 2880) with fifty mixed annotations: shapes, arrows,
// freehand strokes, bubbles, steps, rulers, magnifiers, highlights, translations, blurs, erasures
// and pixelated redactions, as a busy edit would have them.

#include "EditorImageRenderer.h"
#include "EditorRenderingFixture.h"
#include "RasterEffects.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace zentrope;
using namespace editor_rendering_fixture;

void renderFiveK(benchmark::State& state) {
    const EditorImageRenderer renderer{capture(), EditorColor::white(),
                                       state.range(0) ? RedactionStyle::pixelated : RedactionStyle::opaque};
    const std::vector<EditorAnnotation> list = annotations();
    const Rect bounds(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        ImageRef out = renderer.renderedImage(list, bounds);
        if (!out) state.SkipWithError("rendering failed");
        benchmark::DoNotOptimize(out);
    }
    state.counters["annotations"] = double(list.size());
    state.SetLabel(state.range(0) ? "pixelated redactions" : "opaque redactions");
}
BENCHMARK(renderFiveK)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same output without annotations: the cost of the output bitmap alone, for a ratio.
void renderFiveKBare(benchmark::State& state) {
    const EditorImageRenderer renderer{capture(), EditorColor::white(), RedactionStyle::opaque};
    const Rect bounds(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        ImageRef out = renderer.renderedImage({}, bounds);
        if (!out) state.SkipWithError("rendering failed");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(renderFiveKBare)->Unit(benchmark::kMillisecond)->UseRealTime();

// One blur, one redaction or one erasure over a line of the capture, the most common edit: the
// passes work on the part they change, so this costs about what the bare output costs.
void renderFiveKOnePass(benchmark::State& state) {
    const EditorImageRenderer renderer{capture(), EditorColor::white(), RedactionStyle::pixelated};
    const Rect line(600, 1400, 900, 40);
    const std::vector<EditorAnnotation> cases[] = {{A::Blur{line, 12}}, {A::Redact{line}}, {A::Erase{line}}};
    const std::vector<EditorAnnotation>& list = cases[state.range(0)];
    const Rect bounds(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        ImageRef out = renderer.renderedImage(list, bounds);
        if (!out) state.SkipWithError("rendering failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel(state.range(0) == 0 ? "blur" : state.range(0) == 1 ? "redaction" : "erasure");
}
BENCHMARK(renderFiveKOnePass)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Text layout needs a GUI application; no window is shown.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
