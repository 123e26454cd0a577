// The editor's Copy on the 5K capture (5120 × 2880) with twenty annotations of the rendering
// benchmark: the output rendered, encoded as PNG and put on a clipboard, as the toolbar's Copy
// does, beside encoding the bare capture's PNG in the same run (what a copy without the editor
// costs). The counter "ratio" is the mean copy time over the mean bare encoding time.

#include "ActiveCapture.h"
#include "EditSession.h"
#include "EditorRenderingFixture.h"
#include "EditorWindowController.h"
#include "MemoryClipboard.h"
#include "PngEncoding.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace zentrope;
using Clock = std::chrono::steady_clock;

double bareEncodingSeconds(const QImage& image) {
    const auto start = Clock::now();
    for (int i = 0; i < 2; ++i) benchmark::DoNotOptimize(encodePNG(image));
    return std::chrono::duration<double>(Clock::now() - start).count() / 2;
}

void copyEditedImage(benchmark::State& state) {
    platform::MemoryClipboard clipboard;
    EditorWindowController::Environment environment;
    environment.clipboard = &clipboard;
    environment.showToast = [](const QString&, double) {};
    environment.showImageCopied = [](int, int) {};
    environment.setActivationPolicy = [](platform::ActivationPolicy) {};
    environment.prepareTextReader = [](const QString&) {};
    EditorWindowController controller(std::move(environment));
    const ImageRef capture = editor_rendering_fixture::capture();
    controller.show(ActiveCapture(capture), {}, {}, RedactionStyle::opaque);
    std::vector<EditorAnnotation> annotations = editor_rendering_fixture::annotations();
    annotations.erase(annotations.begin() + 20, annotations.end());
    controller.session()->add(annotations);

    double copySeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        controller.copyEditedImage();
        copySeconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        if (clipboard.items().empty()) state.SkipWithError("nothing was copied");
        // The close that follows a copy, and the reopening for the next round.
        QCoreApplication::sendPostedEvents();
        controller.reopen();
        state.ResumeTiming();
    }
    state.counters["ratio"] = copySeconds / double(state.iterations()) / bareEncodingSeconds(*capture);
}

void encodeBareCapture(benchmark::State& state) {
    const ImageRef capture = editor_rendering_fixture::capture();
    for (auto _ : state) benchmark::DoNotOptimize(encodePNG(*capture));
}

} // namespace

BENCHMARK(copyEditedImage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(encodeBareCapture)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
