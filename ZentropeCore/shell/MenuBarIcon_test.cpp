/*
 * Renders the icon and inspects it pixel by pixel: its size and colour, its symmetry, the reach of
 * the update hole and the tinting. All tests but the first draw at four pixels per point.
 * alphaAt() reads how much ink a pixel has, and pointOf() maps a pixel back to the drawing's
 * coordinates, so that distances can be measured in points.
 */
#include "MenuBarIcon.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zentrope {
namespace {

constexpr int ratio = 4;

int alphaAt(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

// Pixel centre in points, origin at the bottom left.
QPointF pointOf(const QImage& image, int x, int y) {
    // For the 72-pixel image, x = 0 gives 0.125 and the bottom row, y = 71, also gives 0.125.
    return {(x + 0.5) / ratio, (image.height() - y - 0.5) / ratio};
}

TEST(MenuBarIcon, isAnEighteenPointTemplateWithTheGivenDescription) {
    const auto icon = MenuBarIcon::image("Zentrope", false, 2);
    EXPECT_EQ(icon.shape.size(), QSize(36, 36));
    EXPECT_EQ(icon.shape.devicePixelRatio(), 2);
    EXPECT_EQ(icon.accessibilityDescription, "Zentrope");
    for (int y = 0; y < icon.shape.height(); ++y) {
        for (int x = 0; x < icon.shape.width(); ++x) {
            const QRgb pixel = icon.shape.pixel(x, y);
            // The combined channels are zero only when each is zero, so this holds for ink and
            // empty pixels alike.
            ASSERT_EQ(qRed(pixel) | qGreen(pixel) | qBlue(pixel), 0) << x << "," << y;
        }
    }
}

TEST(MenuBarIcon, withoutUpdateItIsSymmetricAboutBothCentreLinesAndShowsBracketsAndSquare) {
    const QImage shape = MenuBarIcon::image("Zentrope", false, ratio).shape;
    const int side = shape.width();
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Antialiasing may round mirrored edges differently, hence the tolerance of 2.
            ASSERT_NEAR(alphaAt(shape, x, y), alphaAt(shape, side - 1 - x, y), 2) << x << "," << y;
            ASSERT_NEAR(alphaAt(shape, x, y), alphaAt(shape, x, side - 1 - y), 2) << x << "," << y;
        }
    }
    // The square's centre, a bracket corner, and the gap between bracket and square.
    EXPECT_EQ(alphaAt(shape, 9 * ratio, 9 * ratio), 255);
    // 2.25 * 4 = 9. This y counts from the top, but the symmetry checked above makes the corners
    // interchangeable.
    EXPECT_EQ(alphaAt(shape, static_cast<int>(2.25 * ratio), static_cast<int>(2.25 * ratio)), 255);
    // Point 4 lies between the bracket's inner edge at 3 and the square's edge at 5.
    EXPECT_EQ(alphaAt(shape, static_cast<int>(4 * ratio), static_cast<int>(4 * ratio)), 0);
}

TEST(MenuBarIcon, theUpdateHoleClearsOnlyTheCircleAroundTheDot) {
    const QImage plain = MenuBarIcon::image("Zentrope", false, ratio).shape;
    const QImage holed = MenuBarIcon::image("Zentrope: Update Available", true, ratio).shape;
    int clearedInk = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QPointF point = pointOf(plain, x, y);
            const double distance = std::hypot(point.x() - 15.5, point.y() - 15.5);
            // The hole's radius is 5. The band from 4.5 to 5.5 is left unchecked, as its pixels
            // may be partly covered.
            if (distance < 4.5) {
                ASSERT_EQ(alphaAt(holed, x, y), 0) << x << "," << y;
                if (alphaAt(plain, x, y) > 0) ++clearedInk;
            } else if (distance > 5.5) {
                ASSERT_EQ(alphaAt(holed, x, y), alphaAt(plain, x, y)) << x << "," << y;
            }
        }
    }
    // The hole really takes a part of the top-right bracket away.
    EXPECT_GT(clearedInk, 0);
}

TEST(MenuBarIcon, tintingKeepsTheShapeAndReplacesTheColour) {
    const QImage shape = MenuBarIcon::image("Zentrope", true, ratio).shape;
    const QImage tinted = MenuBarIcon::tinted(shape, QColor(250, 120, 10));
    ASSERT_EQ(tinted.size(), shape.size());
    for (int y = 0; y < shape.height(); ++y) {
        for (int x = 0; x < shape.width(); ++x) {
            const QColor colour = QColor::fromRgba(tinted.pixel(x, y));
            ASSERT_NEAR(colour.alpha(), alphaAt(shape, x, y), 1);
            // Only opaque pixels are compared exactly: premultiplied storage loses colour
            // precision at lower alpha.
            if (colour.alpha() == 255) ASSERT_EQ(colour.rgb(), QColor(250, 120, 10).rgb());
        }
    }
}

} // namespace
} // namespace zentrope
