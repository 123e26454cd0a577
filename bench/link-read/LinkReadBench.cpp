// The editor's background read of a capture's links, in CPU seconds of the whole process, on a
// desktop as people capture it: a browser showing a page of addresses beside a terminal that
// lists file names, under a panel with a clock, at 2560 x 1440 and 3840 x 2160. Words with a dot
// inside are everywhere on such a screen (file names, versions, host names), and each is read.
// The counter "planted" is the number of distinct addresses drawn, "found" how many of them the
// read found, "others" the links it found besides (the detector takes "data12.csv" for a host
// as readily as "example.com"; a misread address counts here too).
//
//   link_read_bench [--image=DIR | --links | --read=FILE] [benchmark flags]
//
// With --image the program writes DIR/desktop-2560.png and DIR/desktop-3840.png and exits; with
// --links it prints the links each desktop gives and exits; with --read it prints the links of
// the image FILE (a screenshot of a real desktop) and the CPU time of their read.

#include "FoundLinkReader.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>

#include <cstdio>
#include <ctime>

using namespace zentrope;

namespace {

const QStringList words = QStringLiteral(
    "the release notes describe how to install upgrade and configure each service with its own "
    "settings file before the next deployment window opens on Monday morning for every team")
                              .split(QLatin1Char(' '));

const QStringList files = QStringLiteral(
    "CMakeLists.txt README.md main.cpp config.yaml build.ninja package.json index.html app.js "
    "style.css notes.txt setup.py Makefile LICENSE report.pdf data.csv image.png archive.tar.gz "
    "server.log schema.sql Dockerfile .gitignore test_main.cpp utils.h version.txt")
                              .split(QLatin1Char(' '));

struct Desktop {
    QImage image;
    QSet<QString> planted;
};

QString sentence(QRandomGenerator& random, int count)
{
    QStringList chosen;
    for (int i = 0; i < count; ++i)
        chosen.append(words[int(random.bounded(words.size()))]);
    return chosen.join(QLatin1Char(' '));
}

void setFont(QPainter& painter, const QString& family, int size, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(size);
    font.setBold(bold);
    painter.setFont(font);
}

// A browser on the left part of the screen: tabs, an address bar, a page of text with links and
// e-mail addresses in it, a list of search results with their green addresses.
void drawBrowser(QPainter& painter, QRect frame, Desktop& desktop, QRandomGenerator& random)
{
    const QString sans = QStringLiteral("DejaVu Sans");
    painter.fillRect(frame, Qt::white);
    painter.fillRect(frame.x(), frame.y(), frame.width(), 40, QColor(222, 225, 230)); // tabs
    setFont(painter, sans, 12);
    painter.setPen(QColor(40, 40, 40));
    for (int t = 0; t < 4; ++t)
        painter.drawText(frame.x() + 16 + t * 220, frame.y() + 26, QStringLiteral("Docs %1 - Example").arg(t + 1));
    painter.fillRect(frame.x(), frame.y() + 40, frame.width(), 44, QColor(245, 246, 247)); // toolbar
    painter.fillRect(frame.x() + 120, frame.y() + 48, frame.width() - 240, 28, QColor(232, 234, 237));
    setFont(painter, sans, 14);
    const QString address = QStringLiteral("https://docs.example.org/guide/install.html");
    painter.drawText(frame.x() + 136, frame.y() + 67, address);
    desktop.planted.insert(address);
    int y = frame.y() + 130;
    const int left = frame.x() + 60;
    for (int i = 0; y < frame.bottom() - 40; ++i) {
        if (i % 7 == 0) {
            setFont(painter, sans, 22, true);
            painter.setPen(QColor(32, 33, 36));
            painter.drawText(left, y, sentence(random, 4));
            y += 40;
            continue;
        }
        setFont(painter, sans, 14);
        if (i % 3 == 1) {
            painter.setPen(QColor(0, 102, 33)); // a result's address
            const QString result = QStringLiteral("https://www.example%1.com/docs/page-%2").arg(i % 5).arg(i);
            painter.drawText(left, y, result);
            desktop.planted.insert(result);
            y += 22;
            painter.setPen(QColor(26, 13, 171));
            setFont(painter, sans, 18);
            painter.drawText(left, y, sentence(random, 6));
            y += 26;
        } else if (i % 3 == 2) {
            painter.setPen(QColor(60, 64, 67));
            painter.drawText(left, y, sentence(random, 9) + QStringLiteral(" write to support%1@example.net").arg(i));
            desktop.planted.insert(QStringLiteral("mailto:support%1@example.net").arg(i));
            y += 22;
            painter.drawText(left, y, sentence(random, 12) + QStringLiteral(" v2.%1.0 of the tool.").arg(i));
            y += 30;
        } else {
            painter.setPen(QColor(60, 64, 67));
            painter.drawText(left, y, sentence(random, 14));
            y += 30;
        }
    }
}

// A line of a terminal: every character in a cell of whole pixels, as terminals draw them.
void drawCells(QPainter& painter, int x, int y, const QString& text)
{
    constexpr int cell = 9;
    for (qsizetype i = 0; i < text.size(); ++i)
        painter.drawText(x + int(i) * cell, y, QString(text[i]));
}

// A terminal on the right: `ls` of a project's folders, a few commands with host names.
void drawTerminal(QPainter& painter, QRect frame, Desktop& desktop, QRandomGenerator& random)
{
    painter.fillRect(frame, QColor(30, 30, 30));
    painter.fillRect(frame.x(), frame.y(), frame.width(), 30, QColor(60, 60, 60));
    setFont(painter, QStringLiteral("DejaVu Sans"), 13, true);
    painter.setPen(QColor(230, 230, 230));
    painter.drawText(frame.x() + frame.width() / 2 - 60, frame.y() + 20, QStringLiteral("user@host: ~/project"));
    setFont(painter, QStringLiteral("DejaVu Sans Mono"), 15);
    const int pitch = 19;
    const int columns = std::max(1, (frame.width() - 20) / 190);
    int y = frame.y() + 30 + pitch;
    for (int row = 0; y < frame.bottom() - 8; ++row, y += pitch) {
        painter.setPen(QColor(0xd3, 0xd7, 0xcf));
        if (row % 12 == 0) {
            drawCells(painter, frame.x() + 8, y, QStringLiteral("user@host:~/project$ ls src/module%1").arg(row / 12));
        } else if (row % 12 == 11) {
            drawCells(painter, frame.x() + 8, y, QStringLiteral("user@host:~/project$ git push origin main  # git.example.com"));
            desktop.planted.insert(QStringLiteral("https://git.example.com"));
        } else {
            // Every name differs, as a listing's do: a number before its ending.
            QStringList listed;
            for (int c = 0; c < columns; ++c) {
                QString name = files[int(random.bounded(files.size()))];
                const qsizetype dot = name.indexOf(QLatin1Char('.'), 1);
                name.insert(dot < 0 ? name.size() : dot, QString::number(row * columns + c));
                listed.append(name.leftJustified(20));
            }
            drawCells(painter, frame.x() + 8, y, listed.join(QLatin1Char(' ')).trimmed());
        }
    }
}

Desktop desktop(QSize size)
{
    Desktop made{QImage(size, QImage::Format_RGB32), {}};
    made.image.fill(QColor(0x3a, 0x6e, 0xa5));
    QPainter painter(&made.image);
    QRandomGenerator random(20261218);
    const int panel = 32;
    painter.fillRect(0, 0, size.width(), panel, QColor(20, 20, 24)); // the desktop's panel
    setFont(painter, QStringLiteral("DejaVu Sans"), 13);
    painter.setPen(Qt::white);
    painter.drawText(size.width() - 180, 21, QStringLiteral("Thu 18 Dec 10:42"));
    const int split = size.width() * 11 / 20;
    drawBrowser(painter, QRect(0, panel, split, size.height() - panel), made, random);
    drawTerminal(painter, QRect(split + 8, panel + 8, size.width() - split - 16, size.height() - panel - 16), made,
                 random);
    return made;
}

const Desktop& desktopOf(int width)
{
    static const Desktop wide = desktop({2560, 1440});
    static const Desktop huge = desktop({3840, 2160});
    return width == 2560 ? wide : huge;
}

QStringList linksOf(const Desktop& shown)
{
    QStringList links;
    for (const FoundLink& found : FoundLinkReader::readSynchronously(shown.image, QStringLiteral("en-US")))
        links.append(found.url.toString());
    return links;
}

void linkRead(benchmark::State& state)
{
    const Desktop& shown = desktopOf(int(state.range(0)));
    QStringList links = linksOf(shown); // starts the engine
    for (auto _ : state)
        links = linksOf(shown);
    const qsizetype found = std::count_if(links.cbegin(), links.cend(), [&](const QString& link) { return shown.planted.contains(link); });
    state.counters["planted"] = double(shown.planted.size());
    state.counters["found"] = double(found);
    state.counters["others"] = double(links.size() - found);
}
BENCHMARK(linkRead)->Arg(2560)->Arg(3840)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1String("--image="))) {
            const QString directory = argument.mid(8);
            QDir().mkpath(directory);
            const bool saved = desktopOf(2560).image.save(directory + QStringLiteral("/desktop-2560.png"))
                && desktopOf(3840).image.save(directory + QStringLiteral("/desktop-3840.png"));
            return saved ? 0 : 1;
        }
        if (argument.startsWith(QLatin1String("--read="))) {
            const Desktop shown{QImage(argument.mid(7)), {}};
            if (shown.image.isNull())
                return 1;
            linksOf(shown); // starts the engine
            const std::clock_t start = std::clock();
            const QStringList links = linksOf(shown);
            const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
            for (const QString& link : links)
                std::printf("%s\n", qPrintable(link));
            std::printf("%.3f CPU-s\n", seconds);
            return 0;
        }
        if (argument == QLatin1String("--links")) {
            for (const int width : {2560, 3840}) {
                const Desktop& shown = desktopOf(width);
                for (const QString& link : linksOf(shown))
                    std::printf("%d %s %s\n", width, shown.planted.contains(link) ? "planted" : "other", qPrintable(link));
            }
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
