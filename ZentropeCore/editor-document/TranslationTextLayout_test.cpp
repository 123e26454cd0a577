#include "TranslationTextLayout.h"

#include "RenderingTestImages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zentrope {
namespace {

namespace T = TranslationTextLayout;

Size measured(const QString& text, double fontSize, double width) {
    return T::attributed(text, fontSize, Qt::black).boundingSize(width);
}

bool fitsBox(const QString& text, double fontSize, Size box) {
    const Size size = measured(text, fontSize, box.width);
    return size.width <= box.width + 0.5 && size.height <= box.height + 0.5;
}

const QString kSentence = QStringLiteral("The quick brown fox jumps over the lazy dog");

TEST(TranslationTextLayoutTest, SmallestSizeHangsFromTheMaximumInHalfPoints) {
    struct Case {
        double maximum, smallest;
    };
    const Case cases[] = {{28, 13}, {20, 9}, {15.3, 7.3}, {10, 7}, {6, 6}, {0.5, 1}, {0, 1}, {-3, 1}};
    for (const Case& c : cases) {
        // Nothing fits a 1 × 1 box, so the fit lands on the smallest size.
        const T::Fit fit = T::fit(kSentence, {1, 1}, c.maximum);
        EXPECT_NEAR(fit.fontSize, c.smallest, 1e-9) << c.maximum;
        EXPECT_EQ(fit.text, QString(QChar(T::ellipsis))) << c.maximum;
    }
}

TEST(TranslationTextLayoutTest, FitTakesTheLargestFittingGridSize) {
    const Size roomy{2000, 200};
    EXPECT_EQ(T::fit(kSentence, roomy, 28), (T::Fit{28, kSentence}));

    // A box that the text fills only at a smaller size: two lines' worth at about 18.
    const Size onTwoLines = measured(kSentence, 18, 260);
    const Size box{260, onTwoLines.height};
    const T::Fit fit = T::fit(kSentence, box, 28);
    EXPECT_EQ(fit.text, kSentence);
    EXPECT_LT(fit.fontSize, 28);
    EXPECT_GE(fit.fontSize, 13);
    EXPECT_EQ(std::fmod(28 - fit.fontSize, 0.5), 0);
    EXPECT_TRUE(fitsBox(kSentence, fit.fontSize, box));
    EXPECT_FALSE(fitsBox(kSentence, fit.fontSize + 0.5, box));

    // Half a pixel of extra height still fits.
    const Size exact = measured(kSentence, 28, 2000);
    EXPECT_EQ(T::fit(kSentence, {2000, exact.height - 0.4}, 28).fontSize, 28);
    EXPECT_LT(T::fit(kSentence, {2000, exact.height - 0.6}, 28).fontSize, 28);
}

TEST(TranslationTextLayoutTest, ShortenedTextEndsInAnEllipsisWithoutSpaceBeforeIt) {
    const QString text = QStringLiteral("alpha beta\tgamma delta epsilon zeta eta theta");
    const Size box{120, 14};
    const T::Fit fit = T::fit(text, box, 20);
    EXPECT_EQ(fit.fontSize, 9);
    ASSERT_TRUE(fit.text.endsWith(QChar(T::ellipsis)));
    const QString kept = fit.text.chopped(1);
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_TRUE(text.startsWith(kept));
    EXPECT_FALSE(kept.back().isSpace());
    EXPECT_TRUE(fitsBox(fit.text, 9, box));
    // One more character would not fit (after trimming, which may take more than one away).
    const QString longer = text.left(kept.size() + 1).trimmed() + QChar(T::ellipsis);
    if (longer != fit.text) {
        EXPECT_FALSE(fitsBox(longer, 9, box));
    }
}

TEST(TranslationTextLayoutTest, DrawCentresVerticallyLeftAlignedAndClipsToTheBox) {
    const Rect box(20, 10, 200, 80);
    const QImage image = testing::paintedBitmap(testing::solidBitmap(240, 100, Qt::white), [&](QPainter& p) {
        T::draw(QStringLiteral("Hello"), box, EditorColor::black(), 20, p);
        // Text far too tall for a small box is still cut at the box.
        T::draw(QStringLiteral("W"), Rect(5, 40, 10, 10), EditorColor::black(), 200, p);
    });
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 20; x < 240; ++x)
            if (testing::pixelAt(image, x, y)[0] < 128) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "nothing drawn";
    EXPECT_LE(minX, 23);                           // left-aligned
    EXPECT_NEAR((minY + maxY) / 2.0, box.midY(), 4); // vertically centred, ink of capitals sits a bit high
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool insideSmallBox = x >= 5 && x < 15 && y >= 40 && y < 50;
            if (!insideSmallBox) {
                ASSERT_EQ(testing::pixelAt(image, x, y)[0], 255) << x << "," << y;
            }
        }
    }
}

} // namespace
} // namespace zentrope
