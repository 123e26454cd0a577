#include "PinnedCaptureGeometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace zentrope {
namespace {

using namespace PinnedCaptureGeometry;

TEST(PinnedCaptureGeometry, sizesShrinkIntoFortyPercentKeepingTheAspectAndNeverGrow) {
    const Rect screen(0, 0, 1440, 875);
    struct Case { Size pixels; double scale; Size expected; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{2000, 1000}, 2, {576, 288}},
        {{400, 300}, 2, {200, 150}},
        {{400, 300}, 0, {400, 300}},
        {{400, 300}, -2, {400, 300}},
        {{400, 300}, nan, {400, 300}},
        {{1, 1}, 2, {1, 1}},
    };
    for (const Case& c : cases) {
        const Rect frame = initialFrame(c.pixels, c.scale, screen, std::nullopt);
        EXPECT_DOUBLE_EQ(frame.size.width, c.expected.width) << c.pixels.width << "x" << c.pixels.height << " @" << c.scale;
        EXPECT_DOUBLE_EQ(frame.size.height, c.expected.height) << c.pixels.width << "x" << c.pixels.height << " @" << c.scale;
    }
}

// The minimum keeps the aspect: 80 × 60 or more on both sides where the first size allows it,
// else the first size itself, so a thin capture is never stretched or enlarged to a minimum.
TEST(PinnedCaptureGeometry, theMinimumSizeKeepsTheAspectAndNeverExceedsTheFirstSize) {
    struct Case { Size initial; Size minimum; };
    const Case cases[] = {
        {{400, 300}, {80, 60}},
        {{200, 100}, {120, 60}},
        {{100, 400}, {80, 320}},
        {{1000, 100}, {600, 60}},
        {{200, 30}, {200, 30}},
        {{30, 400}, {30, 400}},
        {{50, 40}, {50, 40}},
        {{0, 10}, {80, 60}},
    };
    for (const Case& c : cases) {
        const Size minimum = minimumSize(c.initial);
        EXPECT_DOUBLE_EQ(minimum.width, c.minimum.width) << c.initial.width << "x" << c.initial.height;
        EXPECT_DOUBLE_EQ(minimum.height, c.minimum.height) << c.initial.width << "x" << c.initial.height;
    }
}

TEST(PinnedCaptureGeometry, cascadesRightAndDownFromTheSourceAndStaysInTheVisibleFrame) {
    const Rect screen(0, 40, 1440, 835);
    // Centred, then moved by the first step.
    EXPECT_EQ(initialFrame({200, 100}, 1, screen, std::nullopt).origin, (Point{620 + 24, 40 + 367.5 - 24}));
    for (int index = 0; index < 5; ++index) {
        const Rect frame = initialFrame({200, 100}, 1, screen, Point{300, 500}, index);
        EXPECT_EQ(frame.origin, (Point{300 + 24.0 * (index + 1), 500 - 24.0 * (index + 1)})) << index;
    }
    // A source near the bottom: the candidate falls below the frame and is pulled back.
    EXPECT_EQ(initialFrame({200, 100}, 1, screen, Point{300, 50}).origin, (Point{324, 40}));
    // Near the right edge.
    EXPECT_EQ(initialFrame({200, 100}, 1, screen, Point{1400, 500}).origin, (Point{1240, 476}));
}

} // namespace
} // namespace zentrope
