#include "AreaComposition.h"

#include <gtest/gtest.h>

using namespace zentrope;

namespace {

QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(AreaComposition, ComposesAtTheLargestScale) {
    // A 2× display on the left (0…100 points) and a 1× display on the right (100…200).
    const CapturedDisplay retina{filled(200, 200, Qt::red), Rect(0, 0, 100, 100), Rect(50, 20, 50, 60)};
    const CapturedDisplay plain{filled(100, 100, Qt::blue), Rect(100, 0, 100, 100), Rect(100, 20, 30, 60)};
    const auto image = composeArea(Rect(50, 20, 80, 60), {retina, plain});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(160, 120));
    EXPECT_EQ(image->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image->pixelColor(99, 119), QColor(Qt::red));
    // The 1× part is scaled up to fill its share.
    EXPECT_EQ(image->pixelColor(100, 0), QColor(Qt::blue));
    EXPECT_EQ(image->pixelColor(159, 119), QColor(Qt::blue));
}

TEST(AreaComposition, PiecesLandWhereTheirPointsAre) {
    // Top half green, bottom half yellow; the area is the lower right quarter of the display,
    // reaching 50 points beyond it to the right and below.
    QImage display = filled(100, 100, Qt::green);
    for (int y = 50; y < 100; ++y)
        for (int x = 0; x < 100; ++x) display.setPixelColor(x, y, Qt::yellow);
    const Rect area(50, -50, 100, 100);
    const auto image = composeArea(area, {{display, Rect(0, 0, 100, 100), Rect(50, 0, 50, 50)}});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(100, 100));
    EXPECT_EQ(image->pixelColor(10, 10), QColor(Qt::yellow));
    // Parts no display covers stay transparent.
    EXPECT_EQ(image->pixelColor(60, 10).alpha(), 0);
    EXPECT_EQ(image->pixelColor(10, 60).alpha(), 0);
}

TEST(AreaComposition, NoScaleNoImage) {
    EXPECT_FALSE(composeArea(Rect(0, 0, 10, 10), {}));
    EXPECT_FALSE(composeArea(Rect(0, 0, 10, 10), {{QImage(), Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)}}));
}
