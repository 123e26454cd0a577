// Tiled recognition of a tall capture (1170 x 9000 pixels of rendered interface text).
//
//   text_recognition_bench [--pixel-size=N] [--fixture=DIR] [benchmark flags]
//
// The text is drawn N pixels high (15 by default; interface text at 1x is 11 to 15).
// With --fixture the program writes DIR/capture.png, DIR/truth.txt (the words drawn) and
// DIR/ours.txt (the text of one read) and exits; compare.sh uses them.

#include "TiledTextRecognition.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

using namespace zentrope;

namespace {

const QStringList vocabulary = QStringLiteral(
    "Settings Window Capture Editor Preferences General Advanced Recognition Language Copy Paste Open Save "
    "Close Export Image Table Code Review Link Address Account Password Server Network Folder Document "
    "the a of to and in is for on with by from at as 12:45 2024 $19.99 v2.3 (beta) OK? x-axis e-mail "
    "report quarterly invoice total payment status pending complete failed retry upload download share")
                                   .split(QLatin1Char(' '));

int pixelSize = 15;

struct Capture {
    QImage image;
    QStringList lines;
};

// Lines of six to ten words in DejaVu Sans, 1.7 lines apart, with a wider gap every eight
// lines, as a scrolled settings or chat page looks.
const Capture& capture()
{
    static const Capture made = [] {
        Capture c{QImage(1170, 9000, QImage::Format_RGB32), {}};
        c.image.fill(Qt::white);
        QPainter painter(&c.image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixelSize);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        QRandomGenerator random(20240601);
        int y = 30;
        for (int i = 0; y < c.image.height() - 20; ++i) {
            QStringList words;
            const int count = 6 + int(random.bounded(5));
            for (int w = 0; w < count; ++w)
                words.append(vocabulary[int(random.bounded(vocabulary.size()))]);
            c.lines.append(words.join(QLatin1Char(' ')));
            painter.drawText(24, y, c.lines.last());
            y += pixelSize * ((i % 8 == 7) ? 3 : 17) / ((i % 8 == 7) ? 1 : 10);
        }
        return c;
    }();
    return made;
}

void tiledRead(benchmark::State& state)
{
    const QImage& image = capture().image;
    TiledTextRecognition::read(image, QStringLiteral("en-US")); // starts the engines once
    for (auto _ : state) {
        auto reading = TiledTextRecognition::read(image, QStringLiteral("en-US"));
        benchmark::DoNotOptimize(reading);
    }
    state.counters["lines"] = double(capture().lines.size());
}
BENCHMARK(tiledRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

int writeFixture(const QString& directory)
{
    QDir().mkpath(directory);
    const auto reading = TiledTextRecognition::read(capture().image, QStringLiteral("en-US"));
    if (!reading) {
        std::fprintf(stderr, "recognition failed: %s\n", qPrintable(reading.error().description));
        return 1;
    }
    QStringList ours;
    for (const auto& line : reading->lines)
        ours.append(line.text);
    const bool written = capture().image.save(directory + QStringLiteral("/capture.png"))
        && writeText(directory + QStringLiteral("/truth.txt"), capture().lines.join(QLatin1Char('\n')))
        && writeText(directory + QStringLiteral("/ours.txt"), ours.join(QLatin1Char('\n')));
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1String("--pixel-size=")))
            pixelSize = std::clamp(argument.mid(13).toInt(), 6, 80);
    }
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1String("--fixture=")))
            return writeFixture(argument.mid(10));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
