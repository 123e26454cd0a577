/*
 * Draws QR codes with ZXing's writer into images whose contents are known and reads them back
 * through the detector. The cases vary pixel layout, number of codes and orientation, and include
 * images with no code at all.
 */
#include "ZXingBarcodeDetector.h"

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>

using namespace zentrope;
using namespace zentrope::platform;

namespace {

// A QR code of `size` pixels drawn with its top-left corner at `topLeft` (Qt coordinates) on
// a white image.
QImage imageWithCode(const std::string& payload, QSize imageSize, QPoint topLeft, int size, QImage::Format format)
{
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).encode(payload, size, size);
    // Drawn in RGB32 and converted last, since setPixelColor does not write to a one-bit image
    // such as Format_Mono.
    QImage image(imageSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            if (matrix.get(x, y))
                image.setPixelColor(topLeft.x() + x, topLeft.y() + y, Qt::black);
    return image.convertToFormat(format);
}

} // namespace

TEST(ZXingBarcodeDetector, PayloadAndBottomLeftBoxInEveryPixelLayout)
{
    // Format_Mono is the one layout here that the detector has to convert to grey; the others are
    // read in place.
    for (const auto format : {QImage::Format_RGB32, QImage::Format_RGBA8888_Premultiplied, QImage::Format_RGB888,
                              QImage::Format_Grayscale8, QImage::Format_Mono}) {
        // The code sits in the lower left of a wide image, so a box that is not flipped or is
        // scaled by the wrong side shows.
        const QImage image = imageWithCode("https://example.com/ü", {800, 400}, {40, 200}, 150, format);
        const auto found = ZXingBarcodeDetector().detectQRCodes(image);
        ASSERT_EQ(found.size(), 1u) << format;
        EXPECT_EQ(found[0].payload, QStringLiteral("https://example.com/ü"));
        EXPECT_FLOAT_EQ(found[0].confidence, 1.0f);
        const Rect box = found[0].boundingBox;
        // The tolerances come to eight pixels each way: 0.01 of 800 and 0.02 of 400.
        EXPECT_NEAR(box.minX(), 40.0 / 800, 0.01);
        EXPECT_NEAR(box.width(), 150.0 / 800, 0.01);
        // The code ends at row 200 + 150 = 350, leaving 50 of 400 below it, so 0.125; measured
        // from the top it would be 0.5.
        EXPECT_NEAR(box.minY(), 50.0 / 400, 0.02);
        EXPECT_NEAR(box.height(), 150.0 / 400, 0.02);
    }
}

TEST(ZXingBarcodeDetector, NothingInBlankOrEmptyImages)
{
    QImage blank(300, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(ZXingBarcodeDetector().detectQRCodes(blank).empty());
    // A null image returns before ZXing is called, while the blank one above is really scanned.
    EXPECT_TRUE(ZXingBarcodeDetector().detectQRCodes(QImage()).empty());
}

TEST(ZXingBarcodeDetector, SeveralCodes)
{
    QImage image = imageWithCode("first", {900, 300}, {20, 50}, 180, QImage::Format_RGB32);
    const QImage second = imageWithCode("second", {300, 300}, {0, 0}, 180, QImage::Format_RGB32);
    // The temporary painter ends with this statement, so the drawing is complete before the image
    // is read.
    QPainter(&image).drawImage(QPoint(500, 60), second.copy(0, 0, 180, 180));
    QStringList payloads;
    for (const auto& code : ZXingBarcodeDetector().detectQRCodes(image))
        payloads.append(code.payload.value_or(QString()));
    payloads.sort();
    EXPECT_EQ(payloads, (QStringList{"first", "second"}));
}

TEST(ZXingBarcodeDetector, TurnedCodes)
{
    const QImage upright = imageWithCode("turned", {400, 400}, {100, 100}, 160, QImage::Format_RGB32);
    // Guards the detector's choice to leave rotated passes off: a turned code must still be found,
    // and only once.
    for (int degrees : {90, 180, 270}) {
        const QImage turned = upright.transformed(QTransform().rotate(degrees));
        const auto found = ZXingBarcodeDetector().detectQRCodes(turned);
        ASSERT_EQ(found.size(), 1u) << degrees;
        EXPECT_EQ(found[0].payload, QStringLiteral("turned"));
    }
}
