// Three jobs for compare.sh, each on the display the program runs on:
//   --pattern                  shows a full-screen test pattern that moves at 60 Hz until
//                              standard input closes
//   --record <seconds> <file> [<width>x<height>]
//                              records the whole main display, or that area at its top left;
//                              prints the frames with new pixels, the frames written (those and
//                              the moments that showed one again), the frames taken late and the
//                              CPU seconds the process used
//   BM_GifExport               (Google Benchmark) the GIF of 10 s of the clip named by
//                              ZENTROPE_BENCH_CLIP, with its size in bytes

#include "RecordingGIFExporter.h"
#include "RecordingGeometry.h"
#include "ScreenRecorder.h"
#include "Screens.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

using namespace zentrope;

class Pattern final : public QWidget {
public:
    Pattern() {
        connect(&timer_, &QTimer::timeout, this, [this] {
            ++frame_;
            update();
        });
        timer_.start(16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int band = 60;
        for (int x = -band * 2; x < width() + band * 2; x += band)
            painter.fillRect(QRect(x + (frame_ * 6) % (band * 2), 0, band, height()),
                             QColor::fromHsv(((x / band) * 37 + frame_) % 360, 200, 230));
        painter.setPen(Qt::black);
        QFont font = painter.font();
        font.setPixelSize(48);
        painter.setFont(font);
        painter.drawText(QRect((frame_ * 9) % width(), height() / 2, 600, 80), QString::number(frame_));
    }

private:
    QTimer timer_;
    int frame_ = 0;
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int showPattern() {
    Pattern pattern;
    pattern.showFullScreen();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, qApp, [] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) QCoreApplication::quit();
    });
    QTimer::singleShot(200, [] { std::puts("shown"), std::fflush(stdout); });
    return QApplication::exec();
}

int record(double seconds, const QString& path, const QString& area) {
    const std::optional<platform::ScreenInfo> screen = platform::Screens::current().mainScreen();
    if (!screen || !screen->displayID) return 1;
    Rect recorded = screen->frame;
    if (const QStringList sides = area.split(QLatin1Char('x')); sides.size() == 2) {
        // The display's top left, in points from the bottom left of the main display.
        const double width = sides[0].toDouble(), height = sides[1].toDouble();
        recorded = Rect(screen->frame.minX(), screen->frame.maxY() - height, width, height);
    }
    const std::optional<RecordingGeometry> geometry =
        RecordingGeometry::make(recorded, {{*screen->displayID, screen->frame, screen->scale}});
    if (!geometry) return 1;
    const double cpuBefore = cpuSeconds();
    std::shared_ptr<ScreenRecorder> recorder;
    int status = 0;
    ScreenRecorder::start(*geometry, path, ScreenRecorder::Environment::desktop(), [&](ScreenRecorder::StartResult result) {
        if (!result) {
            std::fprintf(stderr, "%s\n", qPrintable(result.error().localizedDescription()));
            status = 1;
            QCoreApplication::quit();
            return;
        }
        recorder = *result;
        QTimer::singleShot(int(seconds * 1000), [&] {
            recorder->stop([&](ScreenRecorder::StopResult stopped) {
                if (!stopped) status = 1;
                std::printf("frames=%d written=%d late=%d cpu=%.3f\n", recorder->frameCount(),
                            recorder->writtenFrameCount(), recorder->lateFrameCount(), cpuSeconds() - cpuBefore);
                QCoreApplication::quit();
            });
        });
    });
    QApplication::exec();
    return status;
}

void BM_GifExport(benchmark::State& state) {
    const QString clip = qEnvironmentVariable("ZENTROPE_BENCH_CLIP");
    const QSize size(int(state.range(0)), int(state.range(1)));
    QTemporaryDir dir;
    const QString gif = dir.filePath("clip.gif");
    std::atomic<bool> cancelled = false;
    for (auto _ : state) {
        if (!RecordingGIFExporter::exportGIF(clip, size, {0, 10}, gif, {}, cancelled)) {
            state.SkipWithError("export failed");
            return;
        }
    }
    state.counters["gif_bytes"] = double(QFile(gif).size());
}
BENCHMARK(BM_GifExport)->Args({1920, 1080})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--pattern") == 0) return showPattern();
    if (argc >= 4 && std::strcmp(argv[1], "--record") == 0)
        return record(std::atof(argv[2]), QString::fromLocal8Bit(argv[3]), argc >= 5 ? QString::fromLatin1(argv[4]) : QString());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
