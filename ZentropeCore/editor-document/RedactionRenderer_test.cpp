#include "RedactionRenderer.h"

#include "RenderingTestImages.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>

#include <limits>
#include <random>
#include <vector>

namespace zentrope {
namespace {

using testing::Bytes;
using testing::pixelAt;

// Every pixel differs, so runs of equal pixels along a row or column show the cells.
QImage ramp(int width, int height) {
    return testing::generatedBitmap(width, height, [](int x, int y) { return QColor(x % 256, y % 256, (x / 256) * 40); });
}

// Lengths of the runs of equal pixels along row y between x0 and x1 (exclusive).
std::vector<int> runs(const ImageRef& image, int y, int x0, int x1) {
    std::vector<int> lengths{1};
    for (int x = x0 + 1; x < x1; ++x) {
        if (pixelAt(image, x, y) == pixelAt(image, x - 1, y)) ++lengths.back();
        else lengths.push_back(1);
    }
    return lengths;
}

TEST(RedactionRendererTest, UnusableRectanglesGiveTheInputOrNothing) {
    const ImageRef image = makeImageRef(testing::solidBitmap(20, 10, Qt::white));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (RedactionStyle style : {RedactionStyle::opaque, RedactionStyle::pixelated}) {
        EXPECT_EQ(RedactionRenderer::render(image, {}, style), image);
        const std::vector<Rect> outside{Rect(25, 0, 5, 5), Rect(0, -8, 5, 5)};
        EXPECT_EQ(RedactionRenderer::render(image, outside, style), image);
        const std::vector<Rect> oneBad{Rect(1, 1, 3, 3), Rect(0, nan, 2, 2)};
        EXPECT_EQ(RedactionRenderer::render(image, oneBad, style), nullptr);
    }
    // Beyond the size limits nothing is drawn (the probes are 1-bit, so they stay small).
    const std::vector<Rect> one{Rect(0, 0, 1, 1)};
    EXPECT_EQ(RedactionRenderer::render(makeImageRef(QImage(262'145, 1, QImage::Format_Mono)), one), nullptr);
    EXPECT_EQ(RedactionRenderer::render(makeImageRef(QImage(8'000, 8'001, QImage::Format_Mono)), one), nullptr);
}

TEST(RedactionRendererTest, OpaqueRedactionIsBlackInsideTheImageOnly) {
    // Transparent on the left half, so the black must replace alpha too.
    const QImage source = testing::generatedBitmap(40, 30, [](int x, int y) {
        return x < 20 ? QColor(0, 0, 0, 0) : QColor(10 * (y % 20), 200, 100);
    });
    const std::vector<Rect> rects{Rect(30, 20, 30, 30), Rect(5, 5, 20, 5)}; // the first reaches past the corner
    const ImageRef redacted = RedactionRenderer::render(makeImageRef(source), rects);
    ASSERT_TRUE(redacted);
    EXPECT_EQ(redacted->size(), source.size());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = (x >= 30 && y >= 20) || (x >= 5 && x < 25 && y >= 5 && y < 10);
            ASSERT_EQ(pixelAt(redacted, x, y), (inside ? Bytes{0, 0, 0, 255} : pixelAt(source, x, y))) << x << "," << y;
        }
}

TEST(RedactionRendererTest, PixelatedCellsFollowTheShorterSide) {
    struct Case {
        Rect rect;
        int cell;
        std::vector<int> expectedRuns; // along the rectangle's middle row, left to right
    };
    const Case cases[] = {
        // 0.5 × 30 = 15 is raised to 18; cells centred on x = 30: edges at 12, 30, 48.
        {Rect(10, 10, 40, 30), 18, {2, 18, 18, 2}},
        // 0.5 × 120 = 60; centred on x = 110: edges at 50, 110, 170.
        {Rect(10, 30, 200, 120), 60, {40, 60, 60, 40}},
    };
    const ImageRef image = makeImageRef(ramp(260, 230));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        const std::vector<Rect> rects{c.rect};
        const ImageRef redacted = RedactionRenderer::render(image, rects, RedactionStyle::pixelated);
        ASSERT_TRUE(redacted);
        const int row = int(c.rect.midY()) + 1;
        EXPECT_EQ(runs(redacted, row, int(c.rect.minX()), int(c.rect.maxX())), c.expectedRuns) << c.cell;
        // The pixels just outside are untouched.
        EXPECT_EQ(pixelAt(redacted, int(c.rect.minX()) - 1, row), pixelAt(image, int(c.rect.minX()) - 1, row));
        EXPECT_EQ(pixelAt(redacted, int(c.rect.maxX()), row), pixelAt(image, int(c.rect.maxX()), row));
    }
}

TEST(RedactionRendererTest, PixelatedRedactionOverTransparencyIsWhite) {
    const ImageRef image = makeImageRef(testing::solidBitmap(50, 50, QColor(0, 0, 0, 0)));
    const std::vector<Rect> rects{Rect(5, 5, 40, 40)};
    const ImageRef redacted = RedactionRenderer::render(image, rects, RedactionStyle::pixelated);
    ASSERT_TRUE(redacted);
    EXPECT_EQ(pixelAt(redacted, 5, 5), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(redacted, 44, 44), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(redacted, 4, 4), (Bytes{0, 0, 0, 0}));
}

TEST(RedactionRendererTest, OverlappingPixelationsReadTheUnredactedImage) {
    // The second rectangle overlaps the first; its cells must sample the source, so its own
    // cells come out the same as when it is redacted alone.
    const ImageRef image = makeImageRef(ramp(120, 80));
    const std::vector<Rect> both{Rect(0, 0, 60, 60), Rect(40, 20, 60, 40)};
    const std::vector<Rect> second{Rect(40, 20, 60, 40)};
    const ImageRef together = RedactionRenderer::render(image, both, RedactionStyle::pixelated);
    const ImageRef alone = RedactionRenderer::render(image, second, RedactionStyle::pixelated);
    ASSERT_TRUE(together && alone);
    EXPECT_EQ(together->copy(40, 20, 60, 40), alone->copy(40, 20, 60, 40));
}

// One line of digits in the pinned monospace font, black on white, and the rectangle a user
// would draw around it (image space).
struct DigitLine {
    QImage image;
    Rect rect;
    double left = 0;
    double advance = 0;
};

DigitLine digitLine(const QString& digits, int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(pixelSize);
    const QFontMetricsF metrics(font);
    DigitLine line;
    line.advance = metrics.horizontalAdvance(QLatin1Char('0'));
    line.left = 20;
    const int width = int(std::ceil(2 * line.left + line.advance * double(digits.size())));
    const int height = int(std::ceil(metrics.height())) + 20;
    line.image = testing::solidBitmap(width, height, Qt::white);
    const double baseline = 10 + metrics.ascent();
    QPainter painter(&line.image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(line.left, baseline), digits);
    painter.end();
    // The line's box, as recognition finds it and a user draws it.
    const double top = baseline - metrics.ascent(), bottom = baseline + metrics.descent();
    line.rect = Rect(line.left - 2, height - bottom, line.advance * double(digits.size()) + 4, bottom - top);
    return line;
}

// Squared difference of two images over the columns [x0, x1).
double distance(const QImage& a, const QImage& b, int x0, int x1) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = std::max(x0, 0) * 4; x < std::min(x1, a.width()) * 4; ++x) sum += double(p[x] - q[x]) * (p[x] - q[x]);
    }
    return sum;
}

// The attack on pixelated text: the attacker knows the font, size and place of a 16-digit number
// and guesses each digit by pixelating every candidate alone at its place, taking the one
// whose pixels come nearest to the redaction around that digit. Gives the share guessed right.
double guessedShare(int pixelSize, const std::function<QImage(const DigitLine&)>& pixelate) {
    constexpr int length = 16, numbers = 6;
    const DigitLine blank = digitLine(QString(length, u' '), pixelSize);
    std::vector<std::array<QImage, 10>> candidates(length);
    for (int i = 0; i < length; ++i)
        for (int d = 0; d < 10; ++d) {
            QString text(length, u' ');
            text[i] = QChar(u'0' + d);
            candidates[size_t(i)][size_t(d)] = pixelate(digitLine(text, pixelSize));
        }
    std::mt19937 random(1234);
    int right = 0;
    for (int n = 0; n < numbers; ++n) {
        QString digits;
        for (int i = 0; i < length; ++i) digits += QChar(u'0' + int(random() % 10));
        const QImage redacted = pixelate(digitLine(digits, pixelSize));
        for (int i = 0; i < length; ++i) {
            const int x0 = int(blank.left + blank.advance * i);
            const int x1 = int(blank.left + blank.advance * (i + 1));
            int best = 0;
            double nearest = std::numeric_limits<double>::infinity();
            for (int d = 0; d < 10; ++d) {
                const double gap = distance(redacted, candidates[size_t(i)][size_t(d)], x0, x1);
                if (gap < nearest) {
                    nearest = gap;
                    best = d;
                }
            }
            right += best == digits[i].unicode() - u'0';
        }
    }
    return double(right) / (numbers * length);
}

TEST(RedactionRendererTest, PixelatedDigitsCannotBeGuessedAtAnySize) {
    const auto redacted = [](const DigitLine& line) {
        const std::vector<Rect> rects{line.rect};
        const ImageRef result = RedactionRenderer::render(makeImageRef(line.image), rects, RedactionStyle::pixelated);
        return result ? *result : QImage();
    };
    // The same attack on cells that each show one pixel of the text, as redactions once were.
    const auto sampled = [](const DigitLine& line) {
        QImage image = line.image.copy();
        const QRect target = RasterEffects::pixelRect(line.rect.integral(), image.height());
        const double cell = std::max(18.0, 0.25 * std::min(line.rect.width(), line.rect.height()));
        RasterEffects::pixellateOverWhite(line.image.copy(target), image, target, cell,
                                          QPointF(line.rect.midX(), image.height() - line.rect.midY()));
        return image;
    };
    // Ten candidates: chance is 0.1; the bound leaves room for the luck of 96 guesses.
    for (int pixelSize : {14, 28, 56}) {
        SCOPED_TRACE(pixelSize);
        EXPECT_LT(guessedShare(pixelSize, redacted), 0.2);
        if (pixelSize >= 28) EXPECT_GT(guessedShare(pixelSize, sampled), 0.5); // the attack works
    }
}

} // namespace
} // namespace zentrope
