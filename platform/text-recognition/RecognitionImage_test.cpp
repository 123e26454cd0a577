#include "RecognitionImage.h"

#include <gtest/gtest.h>

using namespace zentrope::platform;

TEST(RecognitionImage, DarkGroundTurnsLightAndContrastStretches)
{
    // Grey text (150) on a dark ground (40): the ground becomes white, the text dark.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 40));
    for (int x = 5; x < 15; ++x)
        image.setPixelColor(x, 10, QColor(150, 150, 150));
    const RecognitionImage prepared = RecognitionImage::prepare(image);
    ASSERT_EQ(prepared.pixels().format(), QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(prepared.pixels().pixel(0, 0)), 255);
    EXPECT_EQ(qGray(prepared.pixels().pixel(6, 10)), 0);
    EXPECT_EQ(prepared.scale(), 1);
}

TEST(RecognitionImage, PreparedGreyImagesAreNotCopiedAndEnlargingKeepsLevels)
{
    QImage grey(30, 10, QImage::Format_Grayscale8);
    grey.fill(255);
    for (int x = 0; x < 10; ++x)
        for (int y = 3; y < 5; ++y)
            grey.setPixel(x, y, 0);
    const RecognitionImage prepared = RecognitionImage::prepare(grey);
    EXPECT_EQ(prepared.pixels().constBits(), grey.constBits());

    const RecognitionImage large = prepared.enlarged(2);
    ASSERT_EQ(large.pixels().size(), QSize(60, 20));
    EXPECT_EQ(large.scale(), 2);
    EXPECT_EQ(large.resolution(), 2 * prepared.resolution());
    EXPECT_EQ(qGray(large.pixels().pixel(2, 7)), 0);
    EXPECT_EQ(qGray(large.pixels().pixel(50, 15)), 255);
}
