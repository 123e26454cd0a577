/*
 * Renders cards and judges the pictures by their pixels. One helper compares two images over a
 * rectangle, the other counts near-white pixels where the brand's mark goes. The positions are
 * written here as numbers, so a change of layout in the renderer has to be repeated in these
 * tests.
 */
#include "PaymentCardRenderer.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// Both images must cover the area. QRect's bottom and right are its last row and column, hence the
// inclusive loops, and a difference in alpha counts too.
int differingPixels(const QImage& a, const QImage& b, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
}

// Pixels of the logo box (Qt's top-left coordinates) that are nearly white and opaque.
int whitePixelsInLogoBox(const QImage& image) {
    int count = 0;
    // The box stands 54 pixels above the bottom edge and is 68 high: rows 634 to 701, counted from
    // the top.
    for (int y = 756 - 54 - 68; y < 756 - 54; ++y) {
        for (int x = 1176 - 280; x < 1176 - 40; ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 240 && c.green() > 240 && c.blue() > 240;
        }
    }
    return count;
}

TEST(PaymentCardRenderer, DrawsTheCardInsideATransparentMargin) {
    const auto card = PaymentCard::make(QStringLiteral("4111111111111111"));
    ASSERT_TRUE(card);
    const ImageRef image = PaymentCardRenderer::render(*card);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(1200, 756));
    // The shadow falls downwards, so the corners and the top edge stay clear.
    for (const QPoint corner : {QPoint(0, 0), QPoint(1199, 0), QPoint(0, 755), QPoint(1199, 755), QPoint(600, 0)}) {
        EXPECT_EQ(qAlpha(image->pixel(corner)), 0) << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(qAlpha(image->pixel(600, 378)), 255);
    EXPECT_EQ(qAlpha(image->pixel(60, 60)), 255);
}

TEST(PaymentCardRenderer, MaskingChangesOnlyTheNumber) {
    const auto card = PaymentCard::make(QStringLiteral("5555555555554444"));
    ASSERT_TRUE(card);
    const ImageRef masked = PaymentCardRenderer::render(*card);
    const ImageRef shown = PaymentCardRenderer::render(*card, false);
    ASSERT_TRUE(masked && shown);
    // The number's band is 68 pixels high around the middle height of 378. Its top edge, 412 from
    // the bottom, is row 344 from the top, so the band ends at row 411.
    const int numberTop = 756 - (378 + 34);
    EXPECT_GT(differingPixels(*masked, *shown, QRect(100, numberTop, 1000, 68)), 100);
    EXPECT_EQ(differingPixels(*masked, *shown, QRect(0, 0, 1200, numberTop)), 0);
    EXPECT_EQ(differingPixels(*masked, *shown, QRect(0, numberTop + 68, 1200, 756 - numberTop - 68)), 0);
}

TEST(PaymentCardRenderer, ShowsTheBrandMarkOrALocalPreviewNote) {
    const auto visa = PaymentCard::make(QStringLiteral("4111111111111111"));
    const auto unknown = PaymentCard::make(QStringLiteral("6011111111111117"));
    ASSERT_TRUE(visa && unknown);
    ASSERT_EQ(unknown->brand(), PaymentCardBrand::unknown);
    // The marks are drawn on white; the note is translucent white text on blue.
    EXPECT_GT(whitePixelsInLogoBox(*PaymentCardRenderer::render(*visa)), 1000);
    EXPECT_EQ(whitePixelsInLogoBox(*PaymentCardRenderer::render(*unknown)), 0);
    const auto amex = PaymentCard::make(QStringLiteral("378282246310005"));
    EXPECT_GT(whitePixelsInLogoBox(*PaymentCardRenderer::render(*amex)), 500);
}

TEST(PaymentCardRenderer, EncodesPNG) {
    const auto card = PaymentCard::make(QStringLiteral("4111111111111111"));
    const auto png = PaymentCardRenderer::pngData(*card);
    ASSERT_TRUE(png.has_value());
    // Naming the format makes Qt decode the bytes as PNG. A failed decode gives a null image,
    // which the size check catches.
    const QImage decoded = QImage::fromData(*png, "PNG");
    EXPECT_EQ(decoded.size(), QSize(1200, 756));
    EXPECT_TRUE(decoded.hasAlphaChannel());
}

} // namespace
} // namespace zentrope
