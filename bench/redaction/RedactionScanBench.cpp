// The sensitive-data scan of a 2560 x 1440 screenshot of dense text with a portrait, stage by
// stage: recognition (the peer: Tesseract through the same reader, as every scan runs it),
// classification of the read lines, faces, and the redaction with its PNG; then the whole scan.
// Detection beyond recognition should cost little beside it.
//
//   redaction_bench [benchmark flags]

#include "FaceDetector.h"
#include "PngEncoding.h"
#include "PrivateHandoffRenderer.h"
#include "PrivateHandoffScanner.h"
#include "TiledTextRecognition.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

using namespace zentrope;

namespace {

const QStringList sample = {
    QStringLiteral("Invoice 2024-118 sent to jane.doe@example.com on 12 March"),
    QStringLiteral("Call us: +1 415 555 0123 or write to billing@example.org"),
    QStringLiteral("AWS key AKIAIOSFODNN7EXAMPLE rotated by the deploy job"),
    QStringLiteral("Card on file 4111 1111 1111 1111, ending in 1111"),
    QStringLiteral("Meeting notes: quarterly review, status pending, retry upload"),
    QStringLiteral("Ship to 221B Baker Street, Springfield, IL 62704"),
};

const QImage& screenshot() {
    static const QImage made = [] {
        QImage image(2560, 1440, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int row = 0; row < 52; ++row)
            for (int column = 0; column < 3; ++column)
                painter.drawText(QPointF(30 + column * 640, 40 + row * 26), sample[(row + column) % sample.size()]);
        const QImage portrait(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"));
        painter.drawImage(QPointF(2000, 300), portrait);
        return image;
    }();
    return made;
}

const PrivateHandoffDetection detection{true, {}, true};

TiledTextRecognition::Options recognitionOptions() {
    TiledTextRecognition::Options options;
    options.detectsQR = true;
    return options;
}

void recognition(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(TiledTextRecognition::read(screenshot(), QStringLiteral("en-US"), recognitionOptions()));
}

void classification(benchmark::State& state) {
    const auto reading = TiledTextRecognition::read(screenshot(), QStringLiteral("en-US"), recognitionOptions());
    std::vector<RecognitionTextFragment> fragments;
    for (const RecognisedTextLine& line : reading->lines) fragments.push_back({line.text, line.bounds});
    for (auto _ : state)
        benchmark::DoNotOptimize(PrivateHandoffScanner::suggestions(fragments, {}, {}, screenshot().size(), detection));
    state.counters["lines"] = double(fragments.size());
}

void faces(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::FaceDetector::shared()->detect(screenshot()));
}

void renderAndPNG(benchmark::State& state) {
    const auto found = PrivateHandoffScanner::scanSynchronously(screenshot(), QStringLiteral("en-US"), detection);
    std::map<int, PrivateHandoffDecision> decisions;
    for (const PrivateHandoffSuggestion& suggestion : *found) decisions[suggestion.id] = PrivateHandoffDecision::accepted;
    const ImageRef image = makeImageRef(screenshot());
    for (auto _ : state) benchmark::DoNotOptimize(PrivateHandoffRenderer::pngData(image, *found, decisions));
    state.counters["findings"] = double(found->size());
}

void wholeScan(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(PrivateHandoffScanner::scanSynchronously(screenshot(), QStringLiteral("en-US"), detection));
}

} // namespace

BENCHMARK(recognition)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(classification)->Unit(benchmark::kMillisecond);
BENCHMARK(faces)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(renderAndPNG)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(wholeScan)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
