#include "ScreenCoordinates.h"

#include "QtScreens.h"

#include <gtest/gtest.h>

using namespace zentrope;
using namespace zentrope::platform;

TEST(ScreenCoordinates, FlipsAroundTheMainDisplay) {
    // Main display 1440×900 at the Qt origin; a second one to its right, top-aligned, 1920×1080.
    const QRectF main(0, 0, 1440, 900);
    // An asymmetric rectangle near the top left of the main display.
    EXPECT_EQ(globalRectFromQt(QRectF(10, 20, 300, 100), main), (Rect{10, 780, 300, 100}));
    // The second display's frame reaches below the main display's bottom edge.
    EXPECT_EQ(globalRectFromQt(QRectF(1440, 0, 1920, 1080), main), (Rect{1440, -180, 1920, 1080}));
    // Round trips, also with a main display that does not sit at the Qt origin.
    const QRectF shifted(1920, 180, 1440, 900);
    const Rect r{-500, 37, 123, 45};
    EXPECT_EQ(globalRectFromQt(qtRectFromGlobal(r, shifted), shifted), r);
    EXPECT_EQ(globalPointFromQt(QPointF(1920, 180), shifted), (Point{0, 900}));
    EXPECT_EQ(qtPointFromGlobal(Point{0, 0}, shifted), QPointF(1920, 1080));
}

TEST(ScreenCoordinates, PixelsBecomeQuartzPointsThroughTheirDisplay) {
    // A 1440×900 main display at scale 1 and, to its right, a 1280×800-point display at scale 2
    // whose pixels start at x = 1440 of the desktop.
    ScreenInfo main = FakeScreens::display(1, Rect(0, 0, 1440, 900), 1, 900);
    ScreenInfo retina = FakeScreens::display(2, Rect(1440, 100, 1280, 800), 2, 900);
    retina.pixelFrame = QRect(1440, 0, 2560, 1600);
    const std::vector<ScreenInfo> screens{main, retina};
    EXPECT_EQ(quartzRectFromPixels(QRect(10, 20, 300, 100), screens), (Rect(10, 20, 300, 100)));
    EXPECT_EQ(quartzRectFromPixels(QRect(1440 + 200, 60, 400, 100), screens), (Rect(1440 + 100, 30, 200, 50)));
    // Outside every display: through the main one.
    EXPECT_EQ(quartzRectFromPixels(QRect(-50, -40, 30, 20), screens), (Rect(-50, -40, 30, 20)));
}
