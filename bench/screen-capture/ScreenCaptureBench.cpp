// Full-display captures through the capture service: the grab alone, and the grab with its
// PNG encoding, which is what every capture costs before it reaches the clipboard.
//
//   screen_capture_bench --show-fixture   shows a desktop-like picture until stdin closes
//   screen_capture_bench [benchmark flags]

#include "CaptureService.h"
#include "DesktopFixture.h"
#include "PngEncoding.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <mutex>

using namespace zentrope;

namespace {

// Screen content of the usual kind: a gradient desktop, windows with title bars, prose and code.
QImage desktopPicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(40, 70, 120));
    sky.setColorAt(1, QColor(160, 90, 60));
    painter.fillRect(image.rect(), sky);
    QFont prose(QStringLiteral("DejaVu Sans"), 11);
    QFont code(QStringLiteral("DejaVu Sans Mono"), 10);
    // The frames start at x 60, 660 and 1260 and are 760 wide, so each reaches 160 columns into
    // the one before it. The middle one holds code, the others prose.
    for (int w = 0; w < 3; ++w) {
        const QRect frame(60 + w * 600, 80 + w * 140, 760, 640);
        painter.fillRect(frame, QColor(250, 250, 248));
        painter.fillRect(QRect(frame.topLeft(), QSize(frame.width(), 28)), QColor(220, 222, 226));
        painter.setPen(QColor(30, 30, 30));
        painter.setFont(w == 1 ? code : prose);
        // The last baseline lies 52 + 33 * 17 = 613 pixels below the frame's top, inside its
        // height of 640.
        for (int line = 0; line < 34; ++line) {
            const QString text = w == 1 ? QStringLiteral("    for (int i = %1; i < count; ++i) total += values[i] * %2;").arg(line).arg(line * 7)
                                        : QStringLiteral("Line %1 of a document with ordinary words, numbers like %2 and punctuation.")
                                              .arg(line + 1)
                                              .arg(line * 137);
            painter.drawText(frame.x() + 16, frame.y() + 52 + line * 17, text);
        }
    }
    return image;
}

// Runs the calling thread's event loop, so results delivered through it can arrive during the
// wait. There is no time limit: the condition has to become true at some point.
void spinUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Turns the asynchronous capture into a blocking call. The callback writes to locals by reference,
// so this must not return before the result is there; the mutex covers a callback that runs on
// another thread.
ImageRef captureOnce(CaptureService& service) {
    std::mutex mutex;
    std::optional<CaptureService::ImageResult> result;
    service.captureFullDisplay([&](CaptureService::ImageResult r) {
        std::lock_guard lock(mutex);
        result = std::move(r);
    });
    spinUntil([&] {
        std::lock_guard lock(mutex);
        return result.has_value();
    });
    // The outer optional is filled by now; a failure inside it becomes a null image, and its error
    // is dropped.
    return result->value_or(nullptr);
}

// The service is made outside the loop, so its construction is not timed.
void BM_FullDisplayCapture(benchmark::State& state) {
    CaptureService service;
    for (auto _ : state) {
        ImageRef image = captureOnce(service);
        if (!image) return state.SkipWithError("capture failed");
        benchmark::DoNotOptimize(image->constBits());
    }
}
// Wall time counts, because a capture can wait on work that this thread's CPU time does not
// include.
BENCHMARK(BM_FullDisplayCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times capture and encoding together, so the difference from BM_FullDisplayCapture is roughly the
// encoder's share. The counter reports the size from the last iteration.
void BM_FullDisplayToPNG(benchmark::State& state) {
    CaptureService service;
    std::size_t bytes = 0;
    for (auto _ : state) {
        ImageRef image = captureOnce(service);
        if (!image) return state.SkipWithError("capture failed");
        const std::optional<QByteArray> png = encodePNG(*image);
        if (!png) return state.SkipWithError("encoding failed");
        bytes = std::size_t(png->size());
    }
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_FullDisplayToPNG)->Unit(benchmark::kMillisecond)->UseRealTime();

// The encoder alone on the desktop picture, against Qt's PNG writer at the level it was used
// at before (zlib 3, libpng's per-row adaptive filters), at the two sizes the comparison
// reports.
void BM_EncodePNG(benchmark::State& state) {
    // Drawn before the loop and so not timed. BM_EncodePNGWithQt draws the same picture for the
    // same arguments, which makes times and sizes comparable.
    const QImage picture = desktopPicture(QSize(int(state.range(0)), int(state.range(1))));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> png = encodePNG(picture);
        if (!png) return state.SkipWithError("encoding failed");
        bytes = std::size_t(png->size());
    }
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_EncodePNG)->Args({2560, 1440})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodePNGWithQt(benchmark::State& state) {
    const QImage picture = desktopPicture(QSize(int(state.range(0)), int(state.range(1))));
    std::size_t bytes = 0;
    for (auto _ : state) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        // Qt takes 0 to 100 here and scales it down to zlib's 0 to 9; 40 comes out as 3.
        writer.setCompression(40);
        if (!writer.write(picture)) return state.SkipWithError("encoding failed");
        bytes = std::size_t(png.size());
    }
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_EncodePNGWithQt)->Args({2560, 1440})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

int showFixture() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect all = screen->virtualGeometry();
    // The geometry spans the whole virtual desktop in device-independent pixels; with a ratio of
    // 2, 1920 x 1080 becomes a picture of 3840 x 2160.
    DesktopFixture fixture(desktopPicture(all.size() * screen->devicePixelRatio()));
    if (!fixture.isValid()) return 1;
    // std::endl flushes, so a program reading the pipe sees the line at once.
    fixture.serveUntilEndOf(STDIN_FILENO, [] { std::cout << "shown" << std::endl; });
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Comes first because the screens, fonts and event loop used below need an application object.
    QGuiApplication application(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--show-fixture") == 0) return showFixture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
