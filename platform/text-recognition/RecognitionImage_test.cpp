#include "RecognitionImage.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

using namespace zentrope::platform;

TEST(RecognitionImage, DarkGroundTurnsLightAndContrastStretches)
{
    // Grey text (150) on a dark ground (40): the ground becomes white, the text dark.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 40));
    for (int x = 5; x < 15; ++x)
        image.setPixelColor(x, 10, QColor(150, 150, 150));
    const RecognitionImage prepared = RecognitionImage::prepare(image);
    ASSERT_EQ(prepared.pixels().format(), QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(prepared.pixels().pixel(0, 0)), 255);
    EXPECT_EQ(qGray(prepared.pixels().pixel(6, 10)), 0);
    EXPECT_EQ(prepared.scale(), 1);
}

TEST(RecognitionImage, TextOnLessThanAHundredthOfTheImageStaysDarkOnLight)
{
    // One short line on an empty window: a stretch between the percentiles, which both fall on
    // the ground, turned the whole image black and nothing was read.
    QImage window(400, 300, QImage::Format_RGB32);
    window.fill(QColor(246, 246, 246));
    for (int x = 10; x < 110; x += 2)
        for (int y = 20; y < 30; ++y)
            window.setPixelColor(x, y, QColor(30, 30, 30));
    const QImage prepared = RecognitionImage::prepare(window).pixels();
    EXPECT_LT(qGray(prepared.pixel(10, 25)), 60);
    EXPECT_GT(qGray(prepared.pixel(11, 25)), 200);
    EXPECT_GT(qGray(prepared.pixel(300, 200)), 200);
}

TEST(RecognitionImage, PreparedGreyImagesAreNotCopiedAndEnlargingKeepsLevels)
{
    QImage grey(30, 10, QImage::Format_Grayscale8);
    grey.fill(255);
    for (int x = 0; x < 10; ++x)
        for (int y = 3; y < 5; ++y)
            grey.setPixel(x, y, 0);
    const RecognitionImage prepared = RecognitionImage::prepare(grey);
    EXPECT_EQ(prepared.pixels().constBits(), grey.constBits());

    const RecognitionImage large = prepared.enlarged(2);
    ASSERT_EQ(large.pixels().size(), QSize(60, 20));
    EXPECT_EQ(large.scale(), 2);
    EXPECT_EQ(large.resolution(), 2 * prepared.resolution());
    EXPECT_EQ(qGray(large.pixels().pixel(2, 7)), 0);
    EXPECT_EQ(qGray(large.pixels().pixel(50, 15)), 255);
}

namespace {

// A light image with ink on the given rows, across the left half.
QImage inkedRows(int height, const std::vector<std::pair<int, int>>& inkRows)
{
    QImage grey(200, height, QImage::Format_Grayscale8);
    grey.fill(255);
    for (const auto& [top, bottom] : inkRows)
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 100; x += 2)
                grey.setPixel(x, y, 0);
    return grey;
}

} // namespace

TEST(RecognitionImage, BandsCutBetweenLinesAndStayBounded)
{
    using Band = RecognitionImage::Band;
    struct Case {
        const char* name;
        int height;
        std::vector<std::pair<int, int>> ink;
        int maximumRows;
        std::vector<Band> expected;
    };
    const Case cases[] = {
        {"fits whole, blank rows above dropped", 100, {{20, 30}, {60, 70}}, 200, {{16, 100}}},
        {"cut at the last gap before the limit", 100, {{10, 20}, {30, 40}, {50, 60}, {70, 80}}, 50, {{6, 49}, {49, 99}}},
        {"a blank stretch is left out", 400, {{10, 20}, {300, 310}}, 100, {{6, 106}, {296, 396}}},
        {"no gap: the row with the least ink", 60, {{0, 60}}, 20, {{0, 20}, {20, 40}, {40, 60}}},
        {"nothing to read", 50, {}, 20, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bands = RecognitionImage::prepare(inkedRows(c.height, c.ink)).bands(c.maximumRows);
        EXPECT_EQ(bands, c.expected);
        for (const Band& band : bands)
            EXPECT_LE(band.bottom - band.top, c.maximumRows);
    }
    const RecognitionImage image = RecognitionImage::prepare(inkedRows(100, {{10, 20}}));
    EXPECT_EQ(image.rows({10, 20}).pixels().size(), QSize(200, 10));
    EXPECT_EQ(qGray(image.rows({10, 20}).pixels().pixel(0, 0)), 0);
    EXPECT_EQ(image.typicalLineHeight(), 10);
}

TEST(RecognitionImage, BlocksComeApartAtGuttersAndGapsButLinesStayWhole)
{
    using Block = RecognitionImage::Block;
    // Strokes in every other column of the rectangles (as text is, light enough to stay as it
    // is) on a light 300 x 120 image; the band is all of it; gutters of at least 20 columns
    // and gaps of at least 4 rows cut.
    struct Case {
        const char* name;
        std::vector<Block> ink;
        std::vector<Block> expected;
    };
    const Case cases[] = {
        {"one line", {{10, 10, 101, 20}}, {{10, 10, 101, 20}}},
        {"words of a line stay together", {{10, 10, 41, 20}, {50, 12, 91, 20}}, {{10, 10, 91, 20}}},
        {"a sidebar and a page", {{10, 10, 61, 20}, {100, 14, 251, 24}}, {{10, 10, 61, 20}, {100, 14, 251, 24}}},
        {"a title above a sidebar and a page",
         {{10, 5, 251, 15}, {10, 30, 61, 40}, {10, 42, 61, 52}, {100, 34, 251, 44}},
         {{10, 5, 251, 15}, {10, 30, 61, 52}, {100, 34, 251, 44}}},
        {"lines close together stay one block", {{10, 10, 101, 20}, {10, 22, 101, 32}}, {{10, 10, 101, 32}}},
        {"lines farther apart are two, top first", {{10, 10, 101, 20}, {10, 25, 101, 35}},
         {{10, 10, 101, 20}, {10, 25, 101, 35}}},
        {"nothing to read", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage grey(300, 120, QImage::Format_Grayscale8);
        grey.fill(255);
        for (const Block& b : c.ink)
            for (int y = b.top; y < b.bottom; ++y)
                for (int x = b.left; x < b.right; x += 2)
                    grey.setPixel(x, y, 0);
        EXPECT_EQ(RecognitionImage::prepare(grey).blocks({0, 120}, 20, 4), c.expected);
    }
    // A block's pixels come with a blank margin.
    QImage grey(60, 40, QImage::Format_Grayscale8);
    grey.fill(255);
    for (int y = 10; y < 20; ++y)
        for (int x = 20; x < 30; ++x)
            grey.setPixel(x, y, 0);
    const QImage block = RecognitionImage::prepare(grey).block({20, 10, 30, 20}, 5).pixels();
    ASSERT_EQ(block.size(), QSize(20, 20));
    EXPECT_EQ(qGray(block.pixel(5, 5)), 0);
    EXPECT_EQ(qGray(block.pixel(14, 14)), 0);
    EXPECT_EQ(qGray(block.pixel(4, 4)), 255);
    EXPECT_EQ(qGray(block.pixel(15, 15)), 255);
}

TEST(RecognitionImage, FaintTextOnALightGroundIsInkWhateverTheImagesSize)
{
    using Block = RecognitionImage::Block;
    // A line of dark strokes with a line of light-grey ones under it (a label and its hint), on
    // a white image of a small window and of a full screen. Where dark text is on screen, the
    // stretch leaves the grey strokes above the ink level; they are still a line of text. A
    // light-grey panel beside them is ground, not ink.
    for (const QSize size : {QSize(400, 200), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        QImage screen(size, QImage::Format_RGB32);
        screen.fill(Qt::white);
        for (int x = 20; x < 220; x += 2) {
            for (int y = 20; y < 34; ++y)
                screen.setPixelColor(x, y, QColor(32, 33, 36));
            for (int y = 42; y < 52; ++y)
                screen.setPixelColor(x, y, QColor(165, 168, 172));
        }
        for (int y = 20; y < 120; ++y)
            for (int x = 300; x < 380; ++x)
                screen.setPixelColor(x, y, QColor(236, 237, 240));
        const RecognitionImage prepared = RecognitionImage::prepare(screen);
        EXPECT_EQ(prepared.blocks({0, size.height()}, 20, 4), (std::vector<Block>{{20, 20, 219, 34}, {20, 42, 219, 52}}));
    }
}

TEST(RecognitionImage, PolarityIsDecidedPerRegion)
{
    // A light window with a dark title bar: light text on the bar, dark text in the body.
    QImage window(300, 120, QImage::Format_RGB32);
    window.fill(QColor(240, 240, 240));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 300; ++x)
            window.setPixelColor(x, y, QColor(40, 70, 140));
    for (int x = 20; x < 120; x += 3) {
        for (int y = 10; y < 20; ++y)
            window.setPixelColor(x, y, Qt::white); // title strokes
        for (int y = 60; y < 70; ++y)
            window.setPixelColor(x, y, Qt::black); // body strokes
    }
    const QImage prepared = RecognitionImage::prepare(window).pixels();
    const auto level = [&](int x, int y) { return qGray(prepared.pixel(x, y)); };
    EXPECT_GT(level(200, 5), 200);  // the bar's ground turns light
    EXPECT_LT(level(20, 15), 60);   // its text dark
    EXPECT_GT(level(200, 90), 200); // the body's ground stays light
    EXPECT_LT(level(20, 65), 60);   // and its text dark
    EXPECT_GT(level(21, 65), 200);  // between the strokes
}

namespace {

// The lines in `family` at `pixelSize`, dark on light, one below the other.
QImage renderedLines(const QStringList& lines, int pixelSize, const QString& family)
{
    QImage image(40 + pixelSize * 24, pixelSize * 2 * int(lines.size()) + pixelSize, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    QPainter painter(&image);
    QFont font(family);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(20, pixelSize * 2 * (i + 1), lines[i]);
    return image;
}

} // namespace

TEST(RecognitionImage, LinesOfABlockAndWordsWithADotInside)
{
    // Each line with the word that has a dot inside it, if any.
    struct Case {
        QString line;
        QString word;
    };
    const Case cases[] = {
        {"Visit www.example.com today", "www.example.com"},
        {"Write to team11@example.org", "team11@example.org"},
        {"report.pdf is ready to share", "report.pdf"},
        {"git clone zentrope.git", "zentrope.git"},
        {"see https://mail.illinois.edu/jill first", "https://mail.illinois.edu/jill"},
        {"Open the settings window", ""},
        {"Quarterly: 12 items at 12:45", ""},
        {"Saved (3 pending)", ""},
    };
    // A full stop or comma before a word space counts in some sizes of proportional type, whose
    // word spaces are narrow: such a line is read for nothing, but no address is missed. Those
    // spaces may also join a word to its neighbours; monospaced type keeps each word apart.
    for (const QString family : {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono")}) {
        for (const int size : {11, 13, 16, 24}) {
            QStringList texts;
            for (const Case& c : cases)
                texts.append(c.line);
            const RecognitionImage image = RecognitionImage::prepare(renderedLines(texts, size, family));
            const auto lines = image.lines({0, 0, image.pixels().width(), image.pixels().height()});
            SCOPED_TRACE(testing::Message() << family.toStdString() << " " << size << " px");
            ASSERT_EQ(lines.size(), std::size(cases)) << "the dots over the i's are no lines of their own";
            QFont font(family);
            font.setPixelSize(size);
            const QFontMetricsF metrics(font);
            for (size_t i = 0; i < lines.size(); ++i) {
                SCOPED_TRACE(cases[i].line.toStdString());
                const auto words = image.dottedWords(lines[i]);
                EXPECT_EQ(!words.empty(), !cases[i].word.isEmpty());
                if (cases[i].word.isEmpty())
                    continue;
                // Where renderedLines drew the word, and the words before and after it, which
                // the block takes in too: they give the engine the measure of the line's spaces.
                const auto x = [&](qsizetype characters) { return 20 + metrics.horizontalAdvance(cases[i].line.left(characters)); };
                const qsizetype at = cases[i].line.indexOf(cases[i].word);
                const double start = x(at), end = x(at + cases[i].word.size());
                const bool covered = std::any_of(words.begin(), words.end(), [&](const RecognitionImage::Block& word) {
                    return word.left <= start && end <= word.right && word.top == lines[i].top && word.bottom == lines[i].bottom;
                });
                EXPECT_TRUE(covered) << "the word spans " << start << " to " << end;
                const qsizetype before = cases[i].line.lastIndexOf(QLatin1Char(' '), std::max<qsizetype>(at - 2, 0));
                qsizetype after = cases[i].line.indexOf(QLatin1Char(' '), at + cases[i].word.size() + 1);
                after = after < 0 ? cases[i].line.size() : after;
                const double space = metrics.horizontalAdvance(QStringLiteral(" "));
                if (family.endsWith(QStringLiteral("Mono")))
                    for (const auto& word : words)
                        EXPECT_TRUE(x(before + 1) - space < word.left && word.right < x(after) + space)
                            << "more than the words beside it were taken: " << word.left << " to " << word.right;
            }
        }
    }
}

TEST(RecognitionImage, ADarkTerminalBesideALightPageListsItsDottedWordsLineByLine)
{
    // A desktop as captured: a light page on the left, a dark panel along the top, the dark
    // desktop around, and a dark terminal on the right whose lines are set so close that the
    // descenders and underscores of one touch the next. The terminal's ground, joined to the
    // panel and the desktop, filled less than half of the box around all three and lost to the
    // page: its text was left light on dark, and its lines ran together.
    QImage desktop(1200, 420, QImage::Format_RGB32);
    desktop.fill(QColor(0x3a, 0x6e, 0xa5));
    QPainter painter(&desktop);
    painter.fillRect(0, 0, 1200, 32, QColor(20, 20, 24));
    painter.fillRect(0, 32, 720, 388, Qt::white);
    QFont sans(QStringLiteral("DejaVu Sans"));
    sans.setPixelSize(14);
    painter.setFont(sans);
    painter.setPen(QColor(60, 64, 67));
    for (int y = 70; y < 400; y += 30)
        painter.drawText(40, y, QStringLiteral("the release notes describe how to install each service"));
    const QRect terminal(728, 40, 464, 372);
    painter.fillRect(terminal, QColor(30, 30, 30));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(15);
    painter.setFont(mono);
    painter.setPen(QColor(0xd3, 0xd7, 0xcf));
    const QStringList rows = {QStringLiteral("test_main.cpp   Makefile_generated"), QStringLiteral("page_one.py     typography_guide"),
                              QStringLiteral("jpeg_quality    git.example.com"), QStringLiteral("gypsy_jig.log   Dockerfile_yaml")};
    const int pitch = QFontMetrics(mono).height();
    for (int i = 0; i < rows.size(); ++i)
        painter.drawText(terminal.left() + 8, terminal.top() + 8 + QFontMetrics(mono).ascent() + i * pitch, rows[i]);
    painter.end();

    const RecognitionImage image = RecognitionImage::prepare(desktop);
    const QImage& prepared = image.pixels();
    // Over the first word, dark strokes on a light ground: ink is a small part of it.
    int ink = 0, all = 0;
    for (int y = terminal.top() + 10; y < terminal.top() + 8 + QFontMetrics(mono).ascent(); ++y)
        for (int x = terminal.left() + 8; x < terminal.left() + 100; ++x, ++all)
            ink += qGray(prepared.pixel(x, y)) < 128;
    EXPECT_GT(ink, all / 20) << "the terminal's text is ink";
    EXPECT_LT(ink, all * 2 / 5) << "and its ground is not";

    const RecognitionImage::Block text{terminal.left() + 4, terminal.top() + 4, terminal.right() - 4,
                                       terminal.top() + 12 + int(rows.size()) * pitch};
    const auto lines = image.lines(text);
    ASSERT_EQ(lines.size(), std::size_t(rows.size())) << "one line per row of the terminal";
    const double cell = QFontMetricsF(mono).horizontalAdvance(QLatin1Char('x'));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(rows[int(i)].toStdString());
        const auto words = image.dottedWords(lines[i]);
        ASSERT_EQ(words.size(), 1u);
        // The dotted word with a letter or two of its neighbour: not the whole neighbour, which
        // would cost its width to read.
        const QString& row = rows[int(i)];
        const qsizetype at = row.indexOf(QLatin1Char('.')) < 16 ? 0 : 16;
        const qsizetype length = row.indexOf(QLatin1Char(' '), at) < 0 ? row.size() - at : row.indexOf(QLatin1Char(' '), at) - at;
        const double start = terminal.left() + 8 + at * cell, end = start + length * cell;
        EXPECT_LE(words[0].left, start);
        EXPECT_GE(words[0].right, end);
        EXPECT_LT(words[0].right - words[0].left, (length + 9) * cell) << "of " << length << " letters";
    }
}

TEST(RecognitionImage, AFrameBesideTheTextLeavesItsLinesApart)
{
    // Lines of 12 px text in a view with a line down its side (a window's border, a sidebar's
    // edge, a table's rule): the line ran through every row and made the whole view one run of
    // ink, which passed for a heading as tall as the view and was read shrunk to nothing.
    struct Case {
        const char* name;
        int ruleWidth;
        QColor rule;
    };
    const Case cases[] = {
        {"no rule", 0, Qt::white},
        {"a grey border of one pixel", 1, QColor(90, 90, 90)},
        {"a black rule of two pixels", 2, Qt::black},
    };
    QStringList texts;
    for (int n = 1; n <= 12; ++n)
        texts.append(QStringLiteral("Line %1 of the long text").arg(n, 3, 10, QLatin1Char('0')));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage drawn = renderedLines(texts, 12, QStringLiteral("DejaVu Sans"));
        {
            QPainter painter(&drawn);
            painter.fillRect(4, 0, c.ruleWidth, drawn.height(), c.rule);
            painter.fillRect(drawn.width() - 4 - c.ruleWidth, 0, c.ruleWidth, drawn.height(), c.rule);
        }
        const RecognitionImage image = RecognitionImage::prepare(drawn);
        const int height = image.typicalLineHeight();
        EXPECT_GE(height, 10);
        EXPECT_LE(height, 15);
        // The top rows alone, as a band cut below them holds them.
        EXPECT_LE(image.rows({0, 60}).typicalLineHeight(), 15);
        EXPECT_EQ(image.lines({0, 0, drawn.width(), drawn.height()}).size(), std::size_t(texts.size()));
        // Handed to the engine without the rules, which it read as a "|" joining the lines
        // beside it; the letters stay as they were.
        const QImage cleared = image.withoutRules().pixels();
        int changed = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (cleared.constScanLine(y)[x] != image.pixels().constScanLine(y)[x]) {
                    ++changed;
                    EXPECT_TRUE(x < 4 + c.ruleWidth || x >= drawn.width() - 4 - c.ruleWidth) << x << ", " << y;
                }
        EXPECT_EQ(changed, 2 * c.ruleWidth * drawn.height());
    }
    // Stems of large type are no rules, though the layout image keeps only their edges: a
    // heading measures as tall as its capitals.
    for (const int size : {80, 200}) {
        const RecognitionImage heading =
            RecognitionImage::prepare(renderedLines({QStringLiteral("MINIMUM")}, size, QStringLiteral("DejaVu Sans")));
        EXPECT_GE(heading.typicalLineHeight(), size * 7 / 10) << size << " px";
    }
}

TEST(RecognitionImage, RulesAcrossAndUnderTheTextAreNoText)
{
    // Two lines of 12 px text, the second a link underlined, and a rule across the whole image
    // under them (a window's lower edge, a table's line). The engine read such a rule as a line
    // of dashes, and an underline no better. Both are made ground; every other row stays.
    QImage drawn = renderedLines({QStringLiteral("Quarterly report 2024"), QStringLiteral("https://docs.example.com")}, 12,
                                 QStringLiteral("DejaVu Sans"));
    const int rule = drawn.height() - 4;
    const int underline = 50; // two rows under the second line's baseline
    {
        QPainter painter(&drawn);
        painter.fillRect(0, rule, drawn.width(), 1, Qt::black);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        const int link = int(QFontMetricsF(font).horizontalAdvance(QStringLiteral("https://docs.example.com")));
        painter.fillRect(20, underline, link, 1, QColor(30, 30, 30));
    }
    const RecognitionImage image = RecognitionImage::prepare(drawn);
    const QImage cleared = image.withoutRules().pixels();
    for (int y = 0; y < drawn.height(); ++y) {
        const uchar* before = image.pixels().constScanLine(y);
        const uchar* after = cleared.constScanLine(y);
        if (y == rule || y == underline)
            EXPECT_TRUE(std::all_of(after, after + cleared.width(), [](uchar v) { return v == 255; })) << "row " << y;
        else
            EXPECT_TRUE(std::equal(before, before + cleared.width(), after)) << "row " << y;
    }
}
