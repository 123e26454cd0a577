// Tiled recognition of a tall capture (1170 x 9000 pixels of rendered interface text), a
// screenshot-sized read (1920 x 1080 of mixed interface text: a dark title bar, a sidebar,
// small grey labels, body text and a dark terminal panel), a 2560 x 1440 application window and
// a terminal filling a 1920 x 1080 screen; the screenshot also against the Tesseract API called
// once on the same image with its default settings, engine time only (both engines started
// before the clock runs). Each read reports its word accuracy against the words drawn.
//
//   text_recognition_bench [--pixel-size=N] [--fixture=DIR | --read=IMAGE] [benchmark flags]
//
// The text is drawn N pixels high (15 by default; interface text at 1x is 11 to 15).
// With --fixture the program writes DIR/capture.png, DIR/truth.txt (the words drawn) and
// DIR/ours.txt (the text of one read), the same as screen*.png/txt for the screenshot,
// interface*.png/txt for the window and terminal*.png/txt for the terminal, and exits;
// compare.sh uses them. With --read it reads one image file once, as Extract Text does, prints
// its text and exits (network-steps.sh).

#include "FoundLinkReader.h"
#include "TiledTextRecognition.h"

#include <tesseract/baseapi.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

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

struct Screenshot {
    QImage image;
    QStringList words;
};

QStringList randomWords(QRandomGenerator& random, int count)
{
    QStringList words;
    for (int w = 0; w < count; ++w)
        words.append(vocabulary[int(random.bounded(vocabulary.size()))]);
    return words;
}

// Draws lines of random words on a screen and notes them among the screen's words.
struct WordPainter {
    WordPainter(Screenshot& screen, quint32 seed) : screen(screen), painter(&screen.image), random(seed) {}

    void draw(int x, int y, int size, const QColor& colour, int count, bool bold = false,
              const QString& family = QStringLiteral("DejaVu Sans"))
    {
        QFont font(family);
        font.setPixelSize(size);
        font.setBold(bold);
        painter.setFont(font);
        painter.setPen(colour);
        const QStringList words = randomWords(random, count);
        screen.words.append(words);
        painter.drawText(x, y, words.join(QLatin1Char(' ')));
    }

    Screenshot& screen;
    QPainter painter;
    QRandomGenerator random;
};

// A desktop window as users capture it.
const Screenshot& screenshot()
{
    static const Screenshot made = [] {
        Screenshot s{QImage(1920, 1080, QImage::Format_RGB32), {}};
        s.image.fill(QColor(246, 246, 246));
        WordPainter words(s, 20241216);
        QPainter& painter = words.painter;
        painter.fillRect(0, 0, 1920, 36, QColor(48, 96, 168)); // title bar
        words.draw(20, 24, 14, Qt::white, 4, true);
        painter.fillRect(0, 36, 260, 1044, QColor(232, 232, 236)); // sidebar
        for (int i = 0; i < 30; ++i)
            words.draw(20, 70 + i * 32, 13, QColor(40, 40, 40), 2);
        painter.fillRect(0, 36 + 5 * 32 + 10, 260, 28, QColor(38, 79, 120)); // selected row
        for (int i = 0; i < 22; ++i) {
            words.draw(300, 80 + i * 28, i % 6 == 0 ? 18 : 14, QColor(20, 20, 20), 9, i % 6 == 0);
            words.draw(1160, 80 + i * 28, 11, QColor(110, 110, 110), 7); // small grey labels
        }
        painter.fillRect(300, 720, 1580, 330, QColor(30, 30, 30)); // terminal
        for (int i = 0; i < 15; ++i)
            words.draw(316, 748 + i * 20, 13, QColor(210, 210, 210), 8, false, QStringLiteral("DejaVu Sans Mono"));
        return s;
    }();
    return made;
}

// A terminal filling a 1920 x 1080 screen under its title bar: light grey monospaced text on
// black, lines of different lengths at the pitch of a terminal's rows.
const Screenshot& terminal()
{
    static const Screenshot made = [] {
        Screenshot s{QImage(1920, 1080, QImage::Format_RGB32), {}};
        s.image.fill(Qt::black);
        WordPainter words(s, 20261217);
        words.painter.fillRect(0, 0, 1920, 30, QColor(222, 222, 222)); // title bar
        words.draw(860, 20, 13, QColor(40, 40, 40), 3, true);
        QRandomGenerator lengths(1217);
        const int pitch = pixelSize * 6 / 5;
        for (int y = 30 + pitch; y < 1080 - 4; y += pitch)
            words.draw(6, y - pitch / 5, pixelSize, QColor(0xd3, 0xd7, 0xcf), 3 + int(lengths.bounded(14)), false,
                       QStringLiteral("DejaVu Sans Mono"));
        return s;
    }();
    return made;
}

// A 2560 x 1440 application window: a menu bar, a coloured toolbar of buttons, a sidebar, a
// document with headings of several sizes and a grey status bar, and a dialog over it.
const Screenshot& interface()
{
    static const Screenshot made = [] {
        Screenshot s{QImage(2560, 1440, QImage::Format_RGB32), {}};
        s.image.fill(Qt::white);
        WordPainter words(s, 20261217);
        QPainter& painter = words.painter;
        painter.fillRect(0, 0, 2560, 30, QColor(236, 236, 236)); // menu bar
        for (int i = 0; i < 7; ++i)
            words.draw(16 + i * 110, 20, 13, QColor(30, 30, 30), 1);
        painter.fillRect(0, 30, 2560, 52, QColor(52, 120, 90)); // toolbar
        for (int i = 0; i < 9; ++i) {
            painter.fillRect(16 + i * 170, 40, 150, 32, QColor(36, 92, 68));
            words.draw(28 + i * 170, 61, 13, Qt::white, 1, true);
        }
        painter.fillRect(0, 82, 300, 1330, QColor(240, 242, 246)); // sidebar
        for (int i = 0; i < 36; ++i)
            words.draw(20, 112 + i * 36, i % 9 == 0 ? 12 : 14, i % 9 == 0 ? QColor(120, 120, 130) : QColor(40, 40, 40),
                       2, i % 9 == 0);
        for (int i = 0, y = 130; y < 1360; ++i) { // document
            const bool heading = i % 8 == 0;
            const int size = heading ? (i % 16 == 0 ? 30 : 22) : 15;
            y += heading ? size : 0;
            words.draw(360, y, size, heading ? QColor(20, 40, 110) : QColor(25, 25, 25), heading ? 4 : 14, heading);
            y += heading ? size * 2 : 26;
        }
        painter.fillRect(1500, 380, 760, 420, QColor(250, 250, 250)); // dialog
        painter.setPen(QColor(150, 150, 150));
        painter.drawRect(1500, 380, 759, 419);
        painter.fillRect(1501, 381, 758, 40, QColor(226, 228, 232));
        words.draw(1520, 408, 15, QColor(30, 30, 30), 3, true);
        for (int i = 0; i < 8; ++i)
            words.draw(1530, 460 + i * 30, 14, QColor(40, 40, 40), 7);
        painter.fillRect(1950, 740, 130, 36, QColor(40, 100, 200));
        words.draw(1975, 764, 14, Qt::white, 1, true);
        painter.fillRect(0, 1412, 2560, 28, QColor(90, 90, 96)); // status bar
        words.draw(16, 1431, 12, QColor(235, 235, 235), 8);
        return s;
    }();
    return made;
}

// The share of the words drawn that a read found (each word counted as often as drawn).
double wordAccuracy(const QStringList& truth, const QString& text)
{
    std::unordered_map<std::string, int> found;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        ++found[word.toStdString()];
    int right = 0;
    for (const QString& word : truth)
        if (int& left = found[word.toStdString()]; left > 0) {
            --left;
            ++right;
        }
    return truth.isEmpty() ? 0 : double(right) / double(truth.size());
}

void readScreen(benchmark::State& state, const Screenshot& screen)
{
    TiledTextRecognition::read(screen.image, QStringLiteral("en-US")); // starts the engine once
    QString text;
    for (auto _ : state) {
        auto reading = TiledTextRecognition::read(screen.image, QStringLiteral("en-US"));
        text.clear();
        for (const auto& line : reading->lines)
            text += line.text + QLatin1Char('\n');
    }
    state.counters["accuracy"] = wordAccuracy(screen.words, text);
}

void screenshotRead(benchmark::State& state)
{
    readScreen(state, screenshot());
}
BENCHMARK(screenshotRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void interfaceRead(benchmark::State& state)
{
    readScreen(state, interface());
}
BENCHMARK(interfaceRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void terminalRead(benchmark::State& state)
{
    readScreen(state, terminal());
}
BENCHMARK(terminalRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The same screenshot read by one engine, its blocks one after another, as every screen was
// read before they went to the pool: the gain of the pool in the same run, whatever the
// machine's load.
void screenshotReadOneEngine(benchmark::State& state)
{
    const QImage& image = screenshot().image;
    const auto recognizer = platform::TextRecognizer::shared();
    const platform::TextRecognitionOptions options{QStringLiteral("en-US"), true, false};
    recognizer->recognise(image, options, {}); // starts the engine once
    QString text;
    for (auto _ : state) {
        auto recognized = recognizer->recognise(image, options, {});
        text.clear();
        for (const auto& line : *recognized)
            text += line.text + QLatin1Char('\n');
    }
    state.counters["accuracy"] = wordAccuracy(screenshot().words, text);
}
BENCHMARK(screenshotReadOneEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

struct EngineDeleter {
    void operator()(tesseract::TessBaseAPI* engine) const
    {
        engine->End();
        delete engine;
    }
};

void screenshotTesseractOnce(benchmark::State& state)
{
    const QImage grey = screenshot().image.convertToFormat(QImage::Format_Grayscale8);
    std::unique_ptr<tesseract::TessBaseAPI, EngineDeleter> engine(new tesseract::TessBaseAPI);
    if (engine->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0) {
        state.SkipWithError("tesseract could not start");
        return;
    }
    QString text;
    for (auto _ : state) {
        engine->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
        engine->SetSourceResolution(96);
        std::unique_ptr<char[]> utf8(engine->GetUTF8Text());
        text = QString::fromUtf8(utf8.get());
    }
    state.counters["accuracy"] = wordAccuracy(screenshot().words, text);
}
BENCHMARK(screenshotTesseractOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A 2560 x 1440 capture as the editor shows it: the screenshot's window beside a browser
// column of text with addresses and e-mails in it.
const QImage& linkCapture()
{
    static const QImage made = [] {
        QImage image(2560, 1440, QImage::Format_RGB32);
        image.fill(QColor(0x3a, 0x6e, 0xa5));
        QPainter painter(&image);
        painter.drawImage(0, 0, screenshot().image);
        painter.fillRect(1960, 40, 560, 1360, Qt::white);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        painter.setFont(font);
        QRandomGenerator random(20251217);
        for (int i = 0; i < 40; ++i) {
            const bool link = i % 5 == 2;
            painter.setPen(link ? QColor(26, 13, 171) : QColor(32, 33, 36));
            const QString text = link ? (i % 10 == 2 ? QStringLiteral("https://docs.example.com/guide/%1").arg(i)
                                                     : QStringLiteral("Write to team%1@example.org").arg(i))
                                      : randomWords(random, 6).join(QLatin1Char(' '));
            painter.drawText(1980, 80 + i * 32, text);
        }
        return image;
    }();
    return made;
}

// The editor's background read of a capture's links, in CPU time of the whole process: what a
// capture every few seconds costs the machine while the person works on.
void linkRead(benchmark::State& state)
{
    const QImage& image = linkCapture();
    size_t links = FoundLinkReader::readSynchronously(image, QStringLiteral("en-US")).size(); // starts the engine
    for (auto _ : state)
        links = FoundLinkReader::readSynchronously(image, QStringLiteral("en-US")).size();
    state.counters["links"] = double(links);
}
BENCHMARK(linkRead)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(2);

// How long a read of a 2400 x 2400 page of 11 px code runs on once cancelled a second in:
// the time from the cancellation to the read's return.
void cancelledPageRead(benchmark::State& state)
{
    QImage page(2400, 2400, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int row = 0; row < 170; ++row)
            for (int column = 0; column < 4; ++column)
                painter.drawText(10 + column * 600, 14 * (row + 1),
                                 QStringLiteral("    let value%1 = compute(%2, \"item\") // step").arg(row).arg(column));
    }
    const auto recognizer = platform::TextRecognizer::shared();
    for (auto _ : state) {
        platform::CancellationFlag cancellation;
        std::chrono::steady_clock::time_point returned;
        std::thread reading([&] {
            auto outcome = recognizer->recognise(page, {}, cancellation);
            returned = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(outcome);
        });
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto cancelled = std::chrono::steady_clock::now();
        cancellation.cancel();
        reading.join();
        state.SetIterationTime(std::chrono::duration<double>(returned - cancelled).count());
    }
}
BENCHMARK(cancelledPageRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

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

QString readText(const QImage& image)
{
    const auto reading = TiledTextRecognition::read(image, QStringLiteral("en-US"));
    if (!reading) {
        std::fprintf(stderr, "recognition failed: %s\n", qPrintable(reading.error().description));
        std::exit(1);
    }
    QStringList lines;
    for (const auto& line : reading->lines)
        lines.append(line.text);
    return lines.join(QLatin1Char('\n'));
}

// DIR/NAME.png, DIR/NAME-truth.txt and DIR/NAME-ours.txt of a screen.
bool writeScreen(const QString& directory, const QString& name, const Screenshot& screen)
{
    const QString path = directory + QLatin1Char('/') + name;
    return screen.image.save(path + QStringLiteral(".png"))
        && writeText(path + QStringLiteral("-truth.txt"), screen.words.join(QLatin1Char(' ')))
        && writeText(path + QStringLiteral("-ours.txt"), readText(screen.image));
}

int writeFixture(const QString& directory)
{
    QDir().mkpath(directory);
    const bool written = capture().image.save(directory + QStringLiteral("/capture.png"))
        && writeText(directory + QStringLiteral("/truth.txt"), capture().lines.join(QLatin1Char('\n')))
        && writeText(directory + QStringLiteral("/ours.txt"), readText(capture().image))
        && writeScreen(directory, QStringLiteral("screen"), screenshot())
        && writeScreen(directory, QStringLiteral("interface"), interface())
        && writeScreen(directory, QStringLiteral("terminal"), terminal());
    return written ? 0 : 1;
}

// Reads the image at `path` once, as Extract Text does, and prints its text.
int readFile(const QString& path)
{
    const QImage image(path);
    if (image.isNull()) {
        std::fprintf(stderr, "%s is no image\n", qPrintable(path));
        return 1;
    }
    std::puts(qPrintable(readText(image)));
    return 0;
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
        if (argument.startsWith(QLatin1String("--read=")))
            return readFile(argument.mid(7));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
