#include "EraseFill.h"

#include "EditorFont.h"
#include "EditorTextDrawing.h"
#include "RenderingTestImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zentrope {
namespace {

using testing::Bytes;
using testing::pixelAt;

ImageRef withText(QImage background, Point origin) {
    return makeImageRef(testing::paintedBitmap(std::move(background), [&](QPainter& p) {
        EditorTextDrawing::drawText(p, QStringLiteral("Erase me"), EditorFont::font(14, EditorFont::Weight::regular),
                                    Qt::black, origin);
    }));
}

QColor grey(int level) { return QColor(level, level, level); }

TEST(EraseFillTest, UnusableRectanglesGiveTheInputOrNothing) {
    const ImageRef image = makeImageRef(testing::solidBitmap(20, 10, Qt::white));
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(EraseFill::render(image, {}), image);
    const std::vector<Rect> outside{Rect(30, 0, 5, 5), Rect(-10, -10, 5, 5), Rect(20, 0, 4, 4)};
    EXPECT_EQ(EraseFill::render(image, outside), image);
    for (const Rect& bad : {Rect(nan, 0, 5, 5), Rect(0, 0, inf, 5), Rect(0, 0, 5, -inf)}) {
        const std::vector<Rect> rects{Rect(1, 1, 3, 3), bad};
        EXPECT_EQ(EraseFill::render(image, rects), nullptr);
    }
    EXPECT_EQ(EraseFill::render(nullptr, outside), nullptr);
    const ImageRef tooWide = makeImageRef(QImage(262'145, 1, QImage::Format_Mono));
    const std::vector<Rect> one{Rect(0, 0, 1, 1)};
    EXPECT_EQ(EraseFill::render(tooWide, one), nullptr);
}

TEST(EraseFillTest, RectangleOverTheWholeImageTurnsOpaqueWhite) {
    const ImageRef image = makeImageRef(testing::solidBitmap(12, 8, QColor(10, 20, 30, 40)));
    const std::vector<Rect> rects{Rect(-5, -5, 50, 50)};
    const ImageRef erased = EraseFill::render(image, rects);
    ASSERT_TRUE(erased);
    EXPECT_EQ(pixelAt(erased, 0, 0), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(erased, 11, 7), (Bytes{255, 255, 255, 255}));
}

TEST(EraseFillTest, TextOnAFlatBackgroundBecomesTheBackground) {
    const ImageRef image = withText(testing::solidBitmap(120, 50, QColor(250, 248, 240)), {12, 14});
    ASSERT_LT(pixelAt(image, 14, 18)[0], 128) << "the fixture has no ink where expected";
    const std::vector<Rect> rects{Rect(8, 8, 90, 30)};
    const ImageRef erased = EraseFill::render(image, rects);
    ASSERT_TRUE(erased);
    for (int y = 8; y < 38; ++y)
        for (int x = 8; x < 98; ++x) ASSERT_EQ(pixelAt(erased, x, y), (Bytes{250, 248, 240, 255})) << x << "," << y;
    EXPECT_EQ(erased->copy(0, 0, 120, 12), RasterEffects::asBitmap(*image).copy(0, 0, 120, 12));
}

TEST(EraseFillTest, TextOnAGradientContinuesTheGradient) {
    // Horizontal gradient, every border present: each filled row runs from the left border's
    // sample to the right one's, and the patch matches the gradient under the text.
    const QImage background = testing::generatedBitmap(200, 50, [](int x, int) { return grey(20 + x); });
    const ImageRef image = withText(background, {40, 16});
    const std::vector<Rect> rects{Rect(36, 10, 90, 30)};
    const ImageRef erased = EraseFill::render(image, rects);
    ASSERT_TRUE(erased);
    for (int y = 10; y < 40; ++y)
        for (int x = 36; x < 126; ++x) ASSERT_TRUE(testing::near(pixelAt(erased, x, y), pixelAt(background, x, y), 1));
}

TEST(EraseFillTest, RectanglesOnImageEdgesBlendTheBordersTheyHave) {
    // A left-edge rectangle has no corners: the right border stands in for the left and the
    // result is the mean of the horizontal and vertical blends; a full-height one blends
    // left to right only. Either way a linear gradient continues.
    struct Case {
        const char* name;
        Rect rect;
        bool vertical;
    };
    const Case cases[] = {
        {"left edge, vertical gradient", Rect(0, 10, 30, 20), true},
        {"top and bottom edges, horizontal gradient", Rect(40, 0, 30, 50), false},
    };
    for (const Case& c : cases) {
        const QImage background = testing::generatedBitmap(100, 50, [&](int x, int y) {
            return grey(c.vertical ? 30 + 4 * y : 10 + 2 * x);
        });
        const std::vector<Rect> rects{c.rect};
        const ImageRef erased = EraseFill::render(makeImageRef(background), rects);
        ASSERT_TRUE(erased) << c.name;
        for (int y = int(c.rect.minY()); y < int(c.rect.maxY()); ++y)
            for (int x = int(c.rect.minX()); x < int(c.rect.maxX()); ++x)
                ASSERT_TRUE(testing::near(pixelAt(erased, x, y), pixelAt(background, x, y), 1))
                    << c.name << " at " << x << "," << y;
    }
}

TEST(EraseFillTest, InkCrossingABorderDoesNotSmearIntoThePatch) {
    // A vertical gradient (not flat) with a black stroke crossing the rectangle's top border.
    const QImage background = testing::generatedBitmap(80, 60, [](int x, int y) {
        return (x >= 35 && x <= 37 && y >= 30) ? Qt::black : grey(100 + 2 * y);
    });
    const std::vector<Rect> rects{Rect(20, 20, 40, 20)};
    const ImageRef erased = EraseFill::render(makeImageRef(background), rects);
    ASSERT_TRUE(erased);
    // Just under the border the stroke's column takes the background, not the ink.
    for (int x = 33; x <= 39; ++x)
        EXPECT_TRUE(testing::near(pixelAt(erased, x, 39), pixelAt(background, 30, 39), 3)) << x;
}

TEST(EraseFillTest, LaterRectanglesReadUnerasedBordersAndWin) {
    // A black block erased by the first rectangle still feeds the second one's left border.
    // Both touch the top edge, so no corners clean the borders.
    const QImage background = testing::generatedBitmap(60, 40, [](int x, int y) {
        return (x >= 10 && x < 30 && y >= 10) ? Qt::black : Qt::white;
    });
    const std::vector<Rect> rects{Rect(5, 5, 30, 35), Rect(30, 12, 10, 28)};
    const ImageRef erased = EraseFill::render(makeImageRef(background), rects);
    ASSERT_TRUE(erased);
    EXPECT_EQ(pixelAt(erased, 20, 20), (Bytes{255, 255, 255, 255}));
    // Inside both: the second fill, darkened by the unerased block ((H + V) / 2 ≈ 139).
    EXPECT_NEAR(pixelAt(erased, 30, 20)[0], 139, 2);
}

TEST(EraseFillTest, PremultipliedColourNeverExceedsAlpha) {
    // Colour rising while alpha falls makes the blend overshoot; the writes clamp it.
    const QImage background = testing::generatedBitmap(60, 60, [](int x, int y) {
        return QColor(std::min(255, 4 * x), std::min(255, 4 * y), 200, std::max(20, 250 - 3 * x - y));
    });
    const std::vector<Rect> rects{Rect(10, 10, 40, 40)};
    const ImageRef erased = EraseFill::render(makeImageRef(background), rects);
    ASSERT_TRUE(erased);
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 50; ++x) {
            const Bytes p = pixelAt(erased, x, y);
            ASSERT_LE(std::max({p[0], p[1], p[2]}), p[3]) << x << "," << y;
        }
}

} // namespace
} // namespace zentrope
