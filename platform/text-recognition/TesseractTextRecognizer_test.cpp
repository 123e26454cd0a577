#include "TesseractTextRecognizer.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <QDir>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

using namespace zentrope;
using namespace zentrope::platform;

namespace {

const QStringList sampleLines{QStringLiteral("Quarterly report 2024"), QStringLiteral("Open the settings window")};

// The lines in DejaVu Sans at `pixelSize`, one below the other from the top left.
QImage rendered(const QStringList& lines, int pixelSize, bool dark)
{
    QImage image(520, pixelSize * 2 * int(lines.size()) + pixelSize * 2, QImage::Format_RGB32);
    image.fill(dark ? QColor(32, 33, 36) : QColor(Qt::white));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(dark ? QColor(225, 225, 225) : QColor(Qt::black));
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(12, pixelSize * 2 * (i + 1), lines[i]);
    return image;
}

TesseractTextRecognizer& recognizer()
{
    static TesseractTextRecognizer shared;
    return shared;
}

} // namespace

TEST(TesseractTextRecognizer, ReadsLinesOfLightAndDarkInterfaceText)
{
    struct Case {
        int pixelSize;
        bool dark;
        bool correction;
    };
    for (const Case c : {Case{11, false, true}, Case{11, true, false}, Case{24, false, true}, Case{24, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.pixelSize << " px, dark " << c.dark << ", correction " << c.correction);
        const auto lines = recognizer().recognise(rendered(sampleLines, c.pixelSize, c.dark),
                                                  {QStringLiteral("en-US"), c.correction, false}, {});
        ASSERT_TRUE(lines.has_value());
        ASSERT_EQ(lines->size(), 2u);
        EXPECT_EQ((*lines)[0].text, sampleLines[0]);
        EXPECT_EQ((*lines)[1].text, sampleLines[1]);
        // Normalised, origin at the bottom left: the first line drawn is the higher one.
        EXPECT_GT((*lines)[0].boundingBox.midY(), (*lines)[1].boundingBox.midY());
        for (const auto& line : *lines) {
            EXPECT_TRUE(Rect(0, 0, 1, 1).contains(line.boundingBox));
            EXPECT_TRUE(line.characterBoxes.empty());
        }
    }
}

TEST(TesseractTextRecognizer, CharacterBoxesFollowTheText)
{
    const auto lines = recognizer().recognise(rendered(sampleLines, 16, false), {QStringLiteral("en-US"), true, true}, {});
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 2u);
    const RecognizedText& line = (*lines)[1];
    ASSERT_EQ(line.text, sampleLines[1]);
    const qsizetype at = line.text.indexOf(QStringLiteral("settings"));
    const auto open = line.characterBounds({0, 4});
    const auto settings = line.characterBounds({at, 8});
    ASSERT_TRUE(open && settings);
    EXPECT_LT(open->maxX(), settings->minX());
    EXPECT_TRUE(line.boundingBox.insetBy(-0.01, -0.01).contains(*settings));
    // "settings" is about a third of the line's width.
    EXPECT_NEAR(settings->width() / line.boundingBox.width(), 0.33, 0.08);
    EXPECT_FALSE(line.characterBounds({at, 0}).has_value());
}

TEST(TesseractTextRecognizer, FailuresAndEmptyImages)
{
    CancellationFlag cancelled;
    cancelled.cancel();
    const QImage image = rendered(sampleLines, 16, false);
    EXPECT_EQ(recognizer().recognise(image, {}, cancelled).error().code, TextRecognitionError::Code::requestCancelled);
    EXPECT_EQ(recognizer().recognise(image, {QStringLiteral("xx-XX")}, {}).error().code,
              TextRecognitionError::Code::unsupportedLanguage);
    EXPECT_TRUE(recognizer().recognise(QImage(), {}, {})->empty());
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(recognizer().recognise(blank, {}, {})->empty());
}

TEST(TesseractTextRecognizer, CancellingStopsARunningRead)
{
    // A page long enough to keep the engine busy for seconds.
    QStringList page;
    for (int i = 0; i < 90; ++i)
        page.append(QStringLiteral("Line %1 of a long page that keeps the engine busy").arg(i));
    const QImage image = rendered(page, 13, false);
    CancellationFlag cancellation;
    std::expected<std::vector<RecognizedText>, TextRecognitionError> outcome;
    std::thread reading([&] { outcome = recognizer().recognise(image, {}, cancellation); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancellation.cancel();
    reading.join();
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().code, TextRecognitionError::Code::requestCancelled);
    // The engine stays usable after a cancelled read.
    EXPECT_EQ(recognizer().recognise(rendered(sampleLines, 16, false), {}, {})->size(), 2u);
}

TEST(TesseractTextRecognizer, CancellingALargePageStopsWithinOneBoundedCall)
{
    // A 2400 × 2400 page of 11 px code: read whole, the engine lays it out for many seconds
    // before it looks at the flag once.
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
    CancellationFlag cancellation;
    std::vector<QSize> calls;
    TesseractTextRecognizer reader(0, [&](QSize size) {
        calls.push_back(size);
        cancellation.cancel(); // as the first call starts: the read is under way
    });
    const auto outcome = reader.recognise(page, {}, cancellation);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().code, TextRecognitionError::Code::requestCancelled);
    // No call was started after the cancellation, and none was given more than the bound.
    EXPECT_EQ(calls.size(), 1u);
    for (const QSize size : calls)
        EXPECT_LE(qint64(size.width()) * size.height(), TesseractTextRecognizer::maximumCallPixels);
}

TEST(TesseractTextRecognizer, BandsOfAPageReadLikeThePageWhole)
{
    // Small and large text, in bands small enough that the page takes several.
    QStringList page;
    for (int i = 0; i < 50; ++i)
        page.append(QStringLiteral("Line %1 of the settings page").arg(i));
    std::vector<QSize> calls;
    TesseractTextRecognizer reader(0, [&](QSize size) { calls.push_back(size); });
    const auto lines = reader.recognise(rendered(page, 11, false), {}, {});
    ASSERT_TRUE(lines.has_value());
    EXPECT_GT(calls.size(), 1u);
    ASSERT_EQ(lines->size(), size_t(page.size()));
    for (size_t i = 0; i < lines->size(); ++i) {
        EXPECT_EQ((*lines)[i].text, page[qsizetype(i)]);
        if (i > 0) // boxes are placed on the whole page, top line highest
            EXPECT_GT((*lines)[i - 1].boundingBox.minY(), (*lines)[i].boundingBox.maxY());
    }
}

TEST(TesseractTextRecognizer, BlocksReadAtOnceGiveTheLinesOfABlockByBlockRead)
{
    QStringList page;
    for (int i = 0; i < 50; ++i)
        page.append(QStringLiteral("Line %1 of the settings page").arg(i));
    const QImage image = rendered(page, 11, false);
    const auto oneByOne = recognizer().recognise(image, {}, {});
    ASSERT_TRUE(oneByOne.has_value());
    std::mutex mutex;
    std::set<std::thread::id> readers;
    TextRecognitionOptions options;
    options.performAtOnce = [&](int count, const std::function<void(int)>& work) {
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back([&, i] {
                work(i);
                std::lock_guard lock(mutex);
                readers.insert(std::this_thread::get_id());
            });
        for (auto& thread : threads)
            thread.join();
    };
    const auto atOnce = recognizer().recognise(image, options, {});
    ASSERT_TRUE(atOnce.has_value());
    EXPECT_GT(readers.size(), 1u);
    EXPECT_EQ(*atOnce, *oneByOne);
}

TEST(TesseractTextRecognizer, KeepsTheShortOptionsOfATerminalManualPage)
{
    // A manual page's synopsis as xterm and less show it in DejaVu Sans Mono: commands and
    // options bold, arguments underlined, one blank line apart, so "-A" … "-r" stand in a
    // column of their own. Read with the engine's own layout, that column was lost:
    // "tar [-f ARCHIVE] …". Markup: *bold*, _underlined_.
    const QStringList marked{"*tar* *-A* [_OPTIONS_] _ARCHIVE_ _ARCHIVE_", "*tar* *-c* [*-f* _ARCHIVE_] [_OPTIONS_] [_FILE_...]",
                             "*tar* *-d* [*-f* _ARCHIVE_] [_OPTIONS_] [_FILE_...]",
                             "*tar* *-t* [*-f* _ARCHIVE_] [_OPTIONS_] [_MEMBER_...]",
                             "*tar* *-r* [*-f* _ARCHIVE_] [_OPTIONS_] [_FILE_...]"};
    QImage page(1174, 250, QImage::Format_RGB32);
    page.fill(Qt::white);
    QStringList expected;
    {
        QPainter painter(&page);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(22);
        const int advance = QFontMetrics(font).horizontalAdvance(QLatin1Char('x'));
        for (int i = 0; i < marked.size(); ++i) {
            QString plain;
            bool bold = false, underlined = false;
            for (const QChar c : marked[i]) {
                if (c == QLatin1Char('*') || c == QLatin1Char('_')) {
                    (c == QLatin1Char('*') ? bold : underlined) ^= true;
                    continue;
                }
                font.setBold(bold);
                font.setUnderline(underlined);
                painter.setFont(font);
                painter.drawText(94 + advance * int(plain.size()), 19 + 50 * i, QString(c));
                plain += c;
            }
            expected.append(plain);
        }
    }
    if (qEnvironmentVariableIsSet("SAVE_FIXTURE")) page.save(qEnvironmentVariable("SAVE_FIXTURE"));
    const auto lines = recognizer().recognise(page, {QStringLiteral("en-US"), true, false}, {});
    ASSERT_TRUE(lines.has_value());
    QStringList texts;
    for (const auto& line : *lines)
        texts.append(line.text);
    EXPECT_EQ(texts, expected);
}

TEST(TesseractTextRecognizer, ReadsLightTextOnADarkStripOfALightWindow)
{
    // A dialog with a blue title bar and a light body, and a dark selected row in the body.
    QImage dialog(560, 220, QImage::Format_RGB32);
    dialog.fill(QColor(240, 240, 240));
    QPainter painter(&dialog);
    painter.fillRect(0, 0, 560, 34, QColor(48, 96, 168));
    painter.fillRect(0, 130, 560, 30, QColor(38, 79, 120));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(16, 23, QStringLiteral("Capture preferences"));
    painter.drawText(16, 150, QStringLiteral("Selected folder Pictures"));
    painter.setPen(Qt::black);
    painter.drawText(16, 75, QStringLiteral("Save screenshots to the folder"));
    painter.drawText(16, 105, QStringLiteral("Show a notification afterwards"));
    painter.end();
    const auto lines = recognizer().recognise(dialog, {QStringLiteral("en-US"), true, false}, {});
    ASSERT_TRUE(lines.has_value());
    QStringList texts;
    for (const auto& line : *lines)
        texts.append(line.text);
    EXPECT_EQ(texts, (QStringList{"Capture preferences", "Save screenshots to the folder",
                                  "Show a notification afterwards", "Selected folder Pictures"}));
}

TEST(TesseractTextRecognizer, ATerminalsSmallTextUnderItsTitleBar)
{
    // A screen of a plain X session: an xterm in its window manager's frame on the black root
    // window. The title bar's icon and buttons are taller than the terminal's 13 px bitmap font,
    // so that the window's block measures as larger text than most of it is; read at its own
    // size, the engine found none of it.
    const QImage screen(QStringLiteral(ZENTROPE_RECOGNITION_SAMPLES "/xterm-on-a-black-desktop.png"));
    ASSERT_FALSE(screen.isNull());
    const auto lines = recognizer().recognise(screen, {}, {});
    ASSERT_TRUE(lines.has_value());
    QStringList read;
    for (const auto& line : *lines)
        read.append(line.text);
    const QString text = read.join(QLatin1Char('\n'));
    // The title, and the text of the terminal: the engine takes the bitmap font's full stops for
    // commas, and the cursor under "Visit" for part of it.
    EXPECT_TRUE(text.contains(QStringLiteral("setup today; sleep 600"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("//docs"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("/setup today"))) << text.toStdString();
    // The frame's lower edge is no text; it was read as a line of dashes.
    EXPECT_FALSE(text.contains(QChar(0x2014))) << text.toStdString();
}

TEST(TesseractTextRecognizer, AReadStartsNoThreadsOfItsOwn)
{
    const auto threads = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    const QImage image = rendered(sampleLines, 11, false);
    ASSERT_TRUE(recognizer().recognise(image, {}, {}).has_value()); // engines started
    const qsizetype before = threads();
    qsizetype during = 0;
    // A fresh thread, as the pool's are: the engine's worker teams would stay while it lives.
    std::thread reading([&] {
        EXPECT_TRUE(recognizer().recognise(image, {}, {}).has_value());
        during = threads();
    });
    reading.join();
    EXPECT_EQ(during, before + 1);
}

TEST(TesseractTextRecognizer, LanguageTagsToData)
{
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"en-US", "eng"}, {"", "eng"}, {"en-GB", "eng"}, {"de-DE", "deu"}, {"pt-PT", "por"}, {"xx-XX", std::nullopt},
        {"es+fr", "spa+fra"}, {"es+xx-XX+pt", "spa+por"}, {"es+es-ES", "spa"}, {"xx+yy", std::nullopt},
    };
    for (const auto& [tag, data] : cases)
        EXPECT_EQ(TesseractTextRecognizer::dataName(tag), data) << tag.toStdString();
}

TEST(TesseractTextRecognizer, SpanishTextReadsRightWithSpanishData)
{
    const QImage image = rendered({QString::fromUtf8("Mañana tenemos una reunión")}, 18, false);
    const auto read = [&](const QString& language) {
        const auto lines = recognizer().recognise(image, {language, true, false}, {});
        EXPECT_TRUE(lines.has_value());
        QStringList texts;
        if (lines)
            for (const auto& line : *lines) texts.append(line.text);
        return texts.join(QLatin1Char(' '));
    };
    EXPECT_EQ(read(QStringLiteral("es")), QString::fromUtf8("Mañana tenemos una reunión"));
    EXPECT_EQ(read(QStringLiteral("es+fr")), QString::fromUtf8("Mañana tenemos una reunión"));
}

TEST(TesseractTextRecognizer, ATerminalsDottedWordsAreSpelledFromGlyphsAlreadyRead)
{
    // File names in a terminal's cells of whole pixels, light on dark, all different; the last
    // holds capitals shown nowhere else, which only the engine can read.
    QStringList names;
    const QStringList stems{QStringLiteral("server"), QStringLiteral("notes"), QStringLiteral("main"),
                            QStringLiteral("index"), QStringLiteral("schema")};
    const QStringList endings{QStringLiteral("log"), QStringLiteral("txt"), QStringLiteral("cpp"),
                              QStringLiteral("html"), QStringLiteral("sql")};
    for (int i = 0; i < 60; ++i)
        names.append(stems[i % 5] + QString::number(20 + 3 * i).replace(u'1', u'8') + QLatin1Char('.')
                     + endings[(i / 5) % 5]);
    names.append(QStringLiteral("QUOTA.ZIP"));
    constexpr int cell = 9, pitch = 19, perRow = 3;
    QImage terminal(40 + perRow * 20 * cell, 20 + pitch * int(names.size() / perRow + 1), QImage::Format_RGB32);
    terminal.fill(QColor(30, 30, 30));
    {
        QPainter painter(&terminal);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(15);
        painter.setFont(font);
        painter.setPen(QColor(0xd3, 0xd7, 0xcf));
        for (int i = 0; i < names.size(); ++i)
            for (int c = 0; c < names[i].size(); ++c)
                painter.drawText(10 + ((i % perRow) * 20 + c) * cell, pitch * (i / perRow + 1), QString(names[i][c]));
    }
    int calls = 0;
    TesseractTextRecognizer reader(0, [&](QSize) { ++calls; });
    TextRecognitionOptions options;
    options.usesLanguageCorrection = false;
    options.readsDottedWordsOnly = true;
    const auto lines = reader.recognise(terminal, options, {});
    ASSERT_TRUE(lines.has_value());
    // The engine now and then reads a space beside a monospaced dot ("schema32. log") or a
    // letter wrong; a name spelled from glyphs is spelled as the engine read them.
    QString read;
    for (const RecognizedText& line : *lines)
        read += QString(line.text).remove(u' ') + u'|';
    const auto spelled = std::count_if(names.cbegin(), names.cend(), [&](const QString& name) { return read.contains(name); });
    EXPECT_GE(10 * spelled, 9 * names.size()) << read.toStdString();
    EXPECT_TRUE(read.contains(names.last())) << read.toStdString();
    EXPECT_LT(calls, int(names.size()) / 2);
}
