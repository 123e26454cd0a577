/*
 * Checks the text picture by counting dark pixels on either side of the baseline and in the left
 * margin.
 */
#include "AutoRedactPrewarmer.h"

#include <gtest/gtest.h>

namespace zentrope {

TEST(AutoRedactPrewarmer, SyntheticTextImageIsWhiteWithBlackTextAboveTheOrigin) {
    const ImageRef image = AutoRedactPrewarmer::syntheticTextImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(640, 128));
    EXPECT_EQ(image->pixelColor(0, 0), QColor(Qt::white));
    // Ink lies on the text line: rows between the baseline (128 − 48 = 80) and the cap height.
    int inkAbove = 0, inkBelow = 0, inkLeft = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 640; ++x)
            if (qGray(image->pixel(x, y)) < 100) {
                (y <= 80 ? inkAbove : inkBelow)++;
                if (x < 24) ++inkLeft;
            }
    EXPECT_GT(inkAbove, 500);
    // Some ink is allowed below the baseline, since the "p" in the text reaches under it.
    EXPECT_LT(inkBelow, 50);
    EXPECT_EQ(inkLeft, 0);
    EXPECT_NE(AutoRedactPrewarmer::syntheticTextImage(), image);
}

} // namespace zentrope
