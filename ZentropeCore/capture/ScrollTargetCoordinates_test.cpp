#include "ScrollTargetCoordinates.h"

#include "QtScreens.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using platform::FakeScreens;
using platform::ScreenInfo;

// A 1000 × 500-point display at scale 2 on the left, and a 1000 × 800-point display at scale 1
// on the right whose top is level with the left one's.
std::vector<ScreenInfo> displays() {
    ScreenInfo left = FakeScreens::display(1, Rect(0, 0, 1000, 500), 2, 500);
    left.pixelFrame = QRect(0, 0, 2000, 1000);
    ScreenInfo right = FakeScreens::display(2, Rect(1000, -300, 1000, 800), 1, 500);
    right.pixelFrame = QRect(2000, 0, 1000, 800);
    return {left, right};
}

TEST(ScrollTargetCoordinates, PixelsAndPointsThroughTheirDisplay) {
    const struct {
        QPoint pixels;
        Point points;
    } cases[] = {{{500, 300}, {250, 150}}, {{2500, 100}, {1500, 100}}, {{1999, 999}, {999.5, 499.5}}};
    for (const auto& c : cases) {
        EXPECT_EQ(ScrollTargetCoordinates::quartzPoint(c.pixels, displays()), c.points) << c.pixels.x();
        EXPECT_EQ(ScrollTargetCoordinates::pixelPoint(c.points, displays()), c.pixels) << c.pixels.x();
    }
    EXPECT_EQ(ScrollTargetCoordinates::quartzRect(QRect(2100, 50, 300, 120), displays()), Rect(1100, 50, 300, 120));
    EXPECT_EQ(ScrollTargetCoordinates::quartzRect(QRect(100, 60, 300, 120), displays()), Rect(50, 30, 150, 60));
    EXPECT_EQ(ScrollTargetCoordinates::quartzPoint(QPoint(7, 9), {}), Point(7, 9));
    EXPECT_EQ(ScrollTargetCoordinates::pixelPoint(Point(7.4, 9.6), {}), QPoint(7, 10));
}

} // namespace
} // namespace zentrope
