#include "PngEncoding.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace zentrope;

namespace {

// Asymmetric, with partial transparency, so that flips, channel swaps and lost alpha show.
QImage sampleImage(QImage::Format format) {
    QImage image(37, 21, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 255));
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, 5, 3, QColor(250, 0, 0, 128));
    painter.fillRect(30, 15, 7, 6, QColor(0, 0, 255, 255));
    painter.end();
    return image.convertToFormat(format);
}

} // namespace

TEST(PngEncoding, DecodesBackToTheSamePixels) {
    for (const auto format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888_Premultiplied,
                              QImage::Format_RGB32, QImage::Format_ARGB32}) {
        SCOPED_TRACE(format);
        const QImage image = sampleImage(format);
        const auto png = encodePNG(image);
        ASSERT_TRUE(png);
        const QImage decoded = QImage::fromData(*png, "PNG");
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(PngEncoding, NullImageGivesNone) { EXPECT_FALSE(encodePNG(QImage())); }

TEST(PngEncoding, LeavesTextOfADecodedFileBehind) {
    QImage image = sampleImage(QImage::Format_ARGB32);
    image.setText(QStringLiteral("Comment"), QStringLiteral("account 1234"));
    const auto png = encodePNG(image);
    ASSERT_TRUE(png);
    EXPECT_FALSE(png->contains("account 1234"));
    EXPECT_EQ(QImage::fromData(*png).convertToFormat(QImage::Format_ARGB32), image);
}
