// Reading captures shaped like screens rather than pages: text windows on coloured, dark and
// gradient desktops, headings and slides, a QR code beside text, a table with negative
// numbers, a dark editor. Each is drawn in the pinned test font and read the way Extract Text
// reads it; what was drawn is compared word by word with what was read.

#include "RecognitionService.h"
#include "RecognitionTestImages.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>

#include <map>

using namespace zentrope;

namespace {

enum class Desktop { white, coloured, dark, gradient };

const char* name(Desktop desktop)
{
    switch (desktop) {
    case Desktop::white: return "white";
    case Desktop::coloured: return "coloured";
    case Desktop::dark: return "dark";
    case Desktop::gradient: return "gradient";
    }
    return "";
}

QImage desktop(Desktop kind, QSize size = {1920, 1080})
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const QRect all(QPoint(0, 0), size);
    switch (kind) {
    case Desktop::white: painter.fillRect(all, Qt::white); break;
    case Desktop::coloured: painter.fillRect(all, QColor(0x3a, 0x6e, 0xa5)); break;
    case Desktop::dark: painter.fillRect(all, QColor(0x20, 0x21, 0x24)); break;
    case Desktop::gradient: {
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, QColor(0x1d, 0x2b, 0x64));
        gradient.setColorAt(0.5, QColor(0x8e, 0x44, 0xad));
        gradient.setColorAt(1, QColor(0xf8, 0xcd, 0xda));
        painter.fillRect(all, gradient);
        break;
    }
    }
    return image;
}

struct Text {
    QStringList lines;
    int pixelSize = 32;
    QColor ink = Qt::black;
    QString family = QStringLiteral("DejaVu Sans");
};

// Lines drawn from `origin` (the first baseline is one size below it), 1.5 sizes apart.
void draw(QImage& image, const Text& text, QPoint origin)
{
    QPainter painter(&image);
    QFont font(text.family);
    font.setPixelSize(text.pixelSize);
    painter.setFont(font);
    painter.setPen(text.ink);
    for (int i = 0; i < text.lines.size(); ++i)
        painter.drawText(origin.x(), origin.y() + text.pixelSize + i * text.pixelSize * 3 / 2, text.lines[i]);
}

// A window of `ground` with the text in it, placed on the image.
void drawWindow(QImage& image, QRect frame, QColor ground, const Text& text)
{
    {
        QPainter painter(&image);
        painter.fillRect(frame, ground);
    }
    draw(image, text, frame.topLeft() + QPoint(40, 30));
}

// Words, and the brackets, quotes and semicolons of code each on their own: the engine may or
// may not set a space before them, which the reader of the text does not mind.
QStringList words(const QStringList& lines)
{
    QString text = lines.join(QLatin1Char(' '));
    for (const QChar mark : QStringLiteral("()\";"))
        text.replace(mark, QStringLiteral(" %1 ").arg(mark));
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The share of the expected words that the read has (each read word counts once).
double recall(const QStringList& expected, const QStringList& read)
{
    std::map<QString, int> found;
    for (const QString& word : words(read))
        ++found[word];
    int matched = 0;
    for (const QString& word : words(expected))
        if (found[word]-- > 0)
            ++matched;
    const qsizetype total = words(expected).size();
    return total > 0 ? double(matched) / double(total) : 1;
}

// The share of the read words that were drawn.
double precision(const QStringList& expected, const QStringList& read)
{
    return recall(read, expected);
}

QStringList readLines(const QImage& image, const QString& language = QStringLiteral("en-US"))
{
    const auto result = RecognitionService::recogniseSynchronously(image, language);
    EXPECT_TRUE(result.has_value());
    return result ? result->textLines() : QStringList();
}

} // namespace

TEST(ScreenTextReading, TextWindowsReadAlikeOnEveryDesktop)
{
    const Text spanish{{QString::fromUtf8("Mañana tenemos una reunión importante"),
                        QString::fromUtf8("con el equipo de diseño en la oficina."), QStringLiteral("Imprimir documento")}};
    const Text english{{QStringLiteral("Deploy settings for the staging cluster"),
                        QStringLiteral("AWS key: AKIAIOSFODNN7EXAMPLE"), QStringLiteral("Contact: ops.team@example.com")},
                       24};
    for (const Desktop kind : {Desktop::white, Desktop::coloured, Desktop::dark, Desktop::gradient}) {
        SCOPED_TRACE(name(kind));
        QImage screen = desktop(kind);
        drawWindow(screen, {360, 390, 1200, 300}, Qt::white, spanish);
        EXPECT_GE(recall(spanish.lines, readLines(screen, QStringLiteral("es"))), 0.95) << readLines(screen, "es").join(" | ").toStdString();

        QImage other = desktop(kind);
        drawWindow(other, {200, 600, 900, 220}, QColor(0xf6, 0xf6, 0xf6), english);
        EXPECT_GE(recall(english.lines, readLines(other)), 0.95) << readLines(other).join(" | ").toStdString();
    }
}

TEST(ScreenTextReading, HeadingsAndSlidesOfEverySize)
{
    struct Case {
        int pixelSize;
        QString line;
    };
    const Case cases[] = {
        {48, QStringLiteral("AWS key: AKIAIOSFODNN7EXAMPLE")}, {64, QStringLiteral("AWS key: AKIAIOSFODNN7EXAMPLE")},
        {80, QStringLiteral("AWS key: AKIAIOSFODNN7EXAMPLE")}, {100, QStringLiteral("Send to ops@example.com")},
        {120, QStringLiteral("Quarterly Roadmap")},           {160, QStringLiteral("Welcome back")},
        {200, QStringLiteral("MINIMUM")},
    };
    for (const Case& c : cases) {
        for (const Desktop kind : {Desktop::white, Desktop::coloured}) {
            SCOPED_TRACE(::testing::Message() << c.pixelSize << " px on " << name(kind));
            QImage screen = desktop(kind);
            draw(screen, {{c.line}, c.pixelSize, kind == Desktop::white ? QColor(Qt::black) : QColor(Qt::white)}, {60, 300});
            const QStringList read = readLines(screen);
            EXPECT_EQ(recall({c.line}, read), 1) << read.join(" | ").toStdString();
        }
    }
}

TEST(ScreenTextReading, AQRCodeBesideTextAddsNoWords)
{
    const Text text{{QStringLiteral("Scan the code to join the meeting"), QStringLiteral("or open the invitation link"),
                     QStringLiteral("Room 4B, second floor")},
                    28};
    QImage screen = desktop(Desktop::white, {1400, 600});
    zentrope::testing::drawQRCode(screen, "https://zentrope.example/join/8f2c1b9a77d04e1f", {60, 60}, 420);
    draw(screen, text, {560, 120});
    const auto result = RecognitionService::recogniseSynchronously(screen, QStringLiteral("en-US"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->qrCodes(), QStringList{"https://zentrope.example/join/8f2c1b9a77d04e1f"});
    EXPECT_GE(recall(text.lines, result->textLines()), 0.95) << result->textLines().join(" | ").toStdString();
    EXPECT_GE(precision(text.lines, result->textLines()), 0.95) << result->textLines().join(" | ").toStdString();
}

TEST(ScreenTextReading, NegativeNumbersOfATableKeepTheirSign)
{
    const QStringList rows{QStringLiteral("Region Change Margin"), QStringLiteral("North -4.2% 12.5%"),
                           QStringLiteral("South 3.1% -0.8%"), QStringLiteral("West -12.75 -3")};
    QImage screen = desktop(Desktop::coloured, {1200, 500});
    {
        QPainter painter(&screen);
        painter.fillRect(40, 40, 1000, 400, Qt::white);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int row = 0; row < rows.size(); ++row) {
            const QStringList cells = rows[row].split(QLatin1Char(' '));
            for (int column = 0; column < cells.size(); ++column)
                painter.drawText(80 + 260 * column, 100 + 60 * row, cells[column]);
        }
    }
    const QStringList read = readLines(screen);
    EXPECT_EQ(recall(rows, read), 1) << read.join(" | ").toStdString();
}

TEST(ScreenTextReading, ADarkEditor)
{
    const Text code{{QStringLiteral("const apiKey = \"AKIAIOSFODNN7EXAMPLE\";"),
                     QStringLiteral("const owner = \"dev.lead@example.org\";"), QStringLiteral("export default connect(apiKey);")},
                    18, QColor(0xd4, 0xd4, 0xd4), QStringLiteral("DejaVu Sans Mono")};
    QImage screen = desktop(Desktop::gradient);
    drawWindow(screen, {300, 200, 1100, 500}, QColor(0x1e, 0x1e, 0x1e), code);
    const QStringList read = readLines(screen);
    // The engine reads 18 px code on a dark ground with a slip or two ("apikey").
    EXPECT_GE(recall(code.lines, read), 0.9) << read.join(" | ").toStdString();
    EXPECT_TRUE(read.join(QLatin1Char(' ')).contains(QStringLiteral("AKIAIOSFODNN7EXAMPLE")));
}

TEST(ScreenTextReading, ATallCaptureOfAnEditorReadsEveryLineOnce)
{
    // A scrolling capture of a text editor: 400 numbered lines of 12 px text, 17 px apart, with
    // the view's one-pixel border down its left side, read tile by tile as a tall image is.
    constexpr int count = 400, pitch = 17;
    QImage capture(674, count * pitch + 48, QImage::Format_RGB32);
    capture.fill(Qt::white);
    {
        QPainter painter(&capture);
        painter.fillRect(24, 0, 1, capture.height(), QColor(90, 90, 90));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int n = 1; n <= count; ++n)
            painter.drawText(30, 24 + n * pitch - 4, QStringLiteral("Line %1 of the long text").arg(n, 3, 10, QLatin1Char('0')));
    }
    const QStringList read = readLines(capture);
    std::map<int, int> seen;
    static const QRegularExpression numbered(QStringLiteral("^Line (\\d{3}) of the long text$"));
    for (const QString& line : read)
        if (const auto match = numbered.match(line); match.hasMatch())
            ++seen[match.captured(1).toInt()];
    QStringList notOnce;
    for (int n = 1; n <= count; ++n)
        if (seen[n] != 1)
            notOnce.append(QStringLiteral("%1 (%2 times)").arg(n).arg(seen[n]));
    EXPECT_TRUE(notOnce.isEmpty()) << "lines not read once: " << notOnce.join(", ").toStdString() << "\nread: "
                                   << read.join(" | ").toStdString();
}

// A settings page filling a full-size screen: a sidebar, and section cards in which each
// setting's label has a hint under it in small light-grey type. The hints were dropped: beside
// the dark labels their strokes never counted as ink, so no block of text held them.
TEST(ScreenTextReading, TheSmallGreyHintsOfAFullScreenSettingsPage)
{
    const QStringList sections{QStringLiteral("Account"), QStringLiteral("Notifications"), QStringLiteral("Privacy")};
    const QStringList labels{QStringLiteral("Email address"), QStringLiteral("Display name"),
                             QStringLiteral("Weekly summary"), QStringLiteral("Mentions and replies"),
                             QStringLiteral("Desktop alerts"), QStringLiteral("Profile visibility"),
                             QStringLiteral("Activity status")};
    const QStringList hints{QStringLiteral("Used for sign-in and receipts"),
                            QStringLiteral("Shown to people you invite to a project"),
                            QStringLiteral("A short report of last week every Monday morning"),
                            QStringLiteral("When someone writes your name in a comment"),
                            QStringLiteral("Pop-ups while the window is in the background"),
                            QStringLiteral("Who can find your profile by searching"),
                            QStringLiteral("Let others see when you were last active")};
    QImage screen = desktop(Desktop::white);
    {
        QPainter painter(&screen);
        painter.fillRect(0, 0, 260, 1080, QColor(0xf3, 0xf4, 0xf6));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(QColor(0x20, 0x21, 0x24));
        const QStringList sidebar{QStringLiteral("General"), QStringLiteral("Account"), QStringLiteral("Appearance"),
                                  QStringLiteral("Notifications"), QStringLiteral("Privacy"), QStringLiteral("Storage")};
        for (int i = 0; i < sidebar.size(); ++i)
            painter.drawText(28, 60 + i * 40, sidebar[i]);
        int y = 48, setting = 0;
        for (int s = 0; s < sections.size(); ++s) {
            font.setPixelSize(20);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(QColor(0x20, 0x21, 0x24));
            painter.drawText(320, y + 20, sections[s]);
            y += 40;
            const int count = s == 1 ? 3 : 2;
            const QRect card(320, y, 900, count * 64 + 16);
            painter.setPen(QColor(0xda, 0xdc, 0xe0));
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(card, 8, 8);
            for (int i = 0; i < count; ++i, ++setting) {
                const int top = y + 16 + i * 64;
                font.setBold(false);
                font.setPixelSize(14);
                painter.setFont(font);
                painter.setPen(QColor(0x20, 0x21, 0x24));
                painter.drawText(344, top + 16, labels[setting]);
                font.setPixelSize(11);
                painter.setFont(font);
                painter.setPen(QColor(0x9a, 0xa0, 0xa6));
                painter.drawText(344, top + 36, hints[setting]);
            }
            y = card.bottom() + 40;
        }
    }
    const QStringList read = readLines(screen);
    QStringList missing;
    for (const QString& hint : hints)
        if (recall({hint}, read) < 0.8)
            missing.append(hint);
    EXPECT_TRUE(missing.isEmpty()) << "hints not read: " << missing.join(" | ").toStdString() << "\nread: "
                                   << read.join(" | ").toStdString();
    EXPECT_GE(recall(labels + sections, read), 0.95) << read.join(" | ").toStdString();
}
