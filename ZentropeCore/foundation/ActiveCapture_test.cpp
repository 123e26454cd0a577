#include "ActiveCapture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zentrope;

namespace {
ImageRef captureBitmap(int width = 64, int height = 40) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    return makeImageRef(std::move(image));
}
} // namespace

TEST(ActiveCapture, ScaleIsAtLeastOne) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        // Positive infinity is above 1 but not finite, so it becomes 1 like NAN.
        double given, kept;
    } cases[] = {{2, 2}, {1.5, 1.5}, {0.5, 1}, {0, 1}, {-1, 1}, {NAN, 1}, {inf, 1}, {-inf, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(ActiveCapture(captureBitmap(), c.given).scale(), c.kept);
    }
    EXPECT_EQ(ActiveCapture(captureBitmap()).scale(), 1);
}

TEST(ActiveCapture, PngDecodesToTheBitmapsPixelSize) {
    const ImageRef image = captureBitmap(288, 180);
    // The scale of 2 must not halve the PNG: 288×180 pixels decode as 288×180, not 144×90.
    const ActiveCapture capture(image, 2);
    EXPECT_EQ(capture.image(), image);
    ASSERT_TRUE(capture.pngData());
    EXPECT_EQ(QImage::fromData(*capture.pngData()).size(), QSize(288, 180));
}

TEST(ActiveCapture, NullBitmapGivesAnEmptyCaptureWithoutPng) {
    const ActiveCapture capture(nullptr);
    // Stops the test here if the reference is null, since the next line dereferences it.
    ASSERT_TRUE(capture.image());
    EXPECT_TRUE(capture.image()->isNull());
    EXPECT_FALSE(capture.pngData());
}
