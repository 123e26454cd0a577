#include "RasterEffects.h"

#include "RenderingTestImages.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace zentrope {
namespace {

using testing::Bytes;
using testing::pixelAt;

TEST(RasterEffectsTest, ImageSpaceHasItsOriginAtTheBottomLeft) {
    // An asymmetric mark: a red square drawn at the bottom left must land in the last rows.
    const QImage image = testing::paintedBitmap(testing::solidBitmap(40, 20, Qt::white), [](QPainter& p) {
        p.fillRect(QRectF(0, 0, 5, 3), Qt::red);
    });
    EXPECT_EQ(image.pixelColor(0, 19), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(4, 17), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(4, 16), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(RasterEffects::pixelRect(Rect(0, 0, 5, 3), 20), QRect(0, 17, 5, 3));
}

TEST(RasterEffectsTest, DrawnImagesStayUpright) {
    // Top half red, bottom half blue; drawn into image space it must keep red on top.
    const QImage source = testing::generatedBitmap(4, 4, [](int, int y) { return y >= 2 ? Qt::red : Qt::blue; });
    const QImage canvas = testing::paintedBitmap(testing::solidBitmap(10, 10, Qt::white), [&](QPainter& p) {
        RasterEffects::drawImage(p, Rect(2, 1, 4, 4), source);
    });
    EXPECT_EQ(pixelAt(canvas, 3, 4), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(canvas, 3, 1), (Bytes{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(canvas, 3, 5), (Bytes{255, 255, 255, 255}));
}

TEST(RasterEffectsTest, BlendModesFollowTheSeparableFormulas) {
    struct Case {
        RasterEffects::BlendMode mode;
        QColor destination, source;
        Bytes expected;
    };
    const Case cases[] = {
        {RasterEffects::BlendMode::multiply, QColor(200, 100, 50), QColor(128, 255, 0), {100, 100, 0, 255}},
        {RasterEffects::BlendMode::screen, QColor(200, 100, 50), QColor(128, 0, 255), {228, 100, 255, 255}},
        {RasterEffects::BlendMode::copy, QColor(200, 100, 50), QColor(0, 0, 0, 0), {0, 0, 0, 0}},
        // Multiply over a transparent destination keeps the source: S·(1 − Da).
        {RasterEffects::BlendMode::multiply, QColor(0, 0, 0, 0), QColor(10, 20, 30), {10, 20, 30, 255}},
    };
    for (const Case& c : cases) {
        const QImage image = testing::paintedBitmap(testing::solidBitmap(2, 2, c.destination), [&](QPainter& p) {
            RasterEffects::setBlendMode(p, c.mode);
            p.fillRect(QRectF(0, 0, 2, 2), c.source);
        });
        EXPECT_TRUE(testing::near(pixelAt(image, 1, 1), c.expected, 1)) << int(c.mode);
    }
}

TEST(RasterEffectsTest, BlurKeepsFlatColourAtTheImageEdges) {
    QImage image = testing::solidBitmap(30, 20, QColor(40, 160, 90));
    RasterEffects::gaussianBlur(image, image.rect(), 6);
    for (const auto& [x, y] : {std::pair{0, 0}, {29, 19}, {0, 19}, {15, 10}})
        EXPECT_EQ(pixelAt(image, x, y), (Bytes{40, 160, 90, 255})) << x << "," << y;
}

TEST(RasterEffectsTest, BlurSpreadsAnEdgeLikeAGaussianOnlyInsideTheTarget) {
    // A black-to-white step at x = 100 blurs into the normal distribution's curve.
    for (double sigma : {2.0, 5.0, 12.0}) {
        QImage image = testing::generatedBitmap(200, 40, [](int x, int) { return x < 100 ? Qt::black : Qt::white; });
        const QImage before = image;
        RasterEffects::gaussianBlur(image, QRect(50, 10, 100, 20), sigma);
        const int row = 20;
        for (double k : {-2.0, -1.0, -0.5, 0.5, 1.0, 2.0}) {
            const int x = int(std::floor(100 + k * sigma));
            const double expected = 0.5 * std::erfc(-(x + 0.5 - 100) / (sigma * std::sqrt(2.0)));
            EXPECT_NEAR(pixelAt(image, x, row)[0] / 255.0, expected, 0.05) << "sigma " << sigma << " x " << x;
        }
        // Outside the target the pixels are those of the input.
        EXPECT_EQ(image.copy(0, 0, 200, 10), before.copy(0, 0, 200, 10)) << sigma;
        EXPECT_EQ(image.copy(0, 0, 50, 40), before.copy(0, 0, 50, 40)) << sigma;
    }
}

TEST(RasterEffectsTest, ShadowFallsAtItsOffsetUnderTheDrawing) {
    const auto shadowed = [](double blur) {
        return testing::paintedBitmap(testing::solidBitmap(60, 60, Qt::white), [&](QPainter& p) {
            RasterEffects::drawWithShadow(p, {QPointF(0, -3), blur, QColor(0, 0, 0, 128)}, QRectF(20, 20, 20, 20),
                                          [](QPainter& q) { q.fillRect(QRectF(20, 20, 20, 20), Qt::red); });
        });
    };
    const QImage sharp = shadowed(0);
    EXPECT_EQ(pixelAt(sharp, 30, 30), (Bytes{255, 0, 0, 255}));      // the drawing on top
    EXPECT_TRUE(testing::near(pixelAt(sharp, 30, 18), {127, 127, 127, 255}, 1)); // 3 below: shadow
    EXPECT_EQ(pixelAt(sharp, 30, 16), (Bytes{255, 255, 255, 255})); // beyond the offset
    EXPECT_EQ(pixelAt(sharp, 30, 42), (Bytes{255, 255, 255, 255})); // nothing above

    // A blurred shadow is softer and reaches further, but never darker than its colour.
    const QImage soft = shadowed(8);
    const int under = pixelAt(soft, 30, 18)[0], further = pixelAt(soft, 30, 14)[0];
    EXPECT_GT(under, 127);
    EXPECT_LT(under, 255);
    EXPECT_LT(further, 255);
    EXPECT_GT(further, under);
}

TEST(RasterEffectsTest, PixellationAnchorsCellsOnTheCentre) {
    // Every pixel differs, so runs of equal pixels show the cells.
    const QImage source = testing::generatedBitmap(100, 10, [](int x, int) { return QColor(x * 2, 0, 0); });
    QImage target = source;
    RasterEffects::pixellateOverWhite(source, target, QRect(0, 0, 100, 10), 20, QPointF(50, 5));
    // Cell edges at 50 ± 20k: 10, 30, 50, 70, 90; the cell [30, 50) samples pixel 40.
    EXPECT_EQ(target.pixelColor(30, 0), QColor(80, 0, 0));
    EXPECT_EQ(target.pixelColor(49, 0), QColor(80, 0, 0));
    EXPECT_EQ(target.pixelColor(50, 0), QColor(120, 0, 0));
    // The outer cells reach past the target and sample its nearest edge pixel.
    EXPECT_EQ(target.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(target.pixelColor(99, 0), QColor(198, 0, 0));
}

} // namespace
} // namespace zentrope
