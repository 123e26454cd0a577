/*
 * Checks how a chosen rectangle becomes a display, a source region and a pixel size, and how
 * elapsed seconds become text. The geometry cases run through one table whose names appear in the
 * failure messages, followed by the inputs that must give no geometry at all. The format test
 * walks through its own table of seconds and expected strings.
 */
#include "RecordingElapsedFormat.h"
#include "RecordingGeometry.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using Display = AreaSelection::DisplayGeometry;

// The displays touch at x = 1440, so a rectangle across that line has a part on both. From 1400 to
// 1600, 40 points fall on the first and 160 on the second, which therefore wins with a width of
// 160.
TEST(RecordingGeometry, choosesTheDisplayAndAnEvenLimitedPixelSize) {
    const Display main{1, Rect(0, 0, 1440, 900), 2};
    const Display right{2, Rect(1440, 0, 1920, 1080), 1};
    const Display big{3, Rect(0, 0, 4000, 2000), 2};
    const struct {
        const char* name;
        Rect rect;
        std::vector<Display> displays;
        std::uint32_t displayID;
        int width, height;
        Rect sourceRect;
    } cases[] = {
        {"one display at scale 2", {100, 300, 800, 450}, {main}, 1, 1600, 900, {100, 150, 800, 450}},
        {"limited to 4096 and evened", {0, 0, 3000, 1000}, {big}, 3, 4096, 1364, {0, 1000, 3000, 1000}},
        {"a tiny region is 2 × 2", {10, 10, 0.7, 0.7}, {Display{1, Rect(0, 0, 1440, 900), 1}}, 1, 2, 2,
         {10, 889.3, 0.7, 0.7}},
        {"odd widths are evened down", {0, 0, 1001, 301}, {Display{2, Rect(0, 0, 1920, 1080), 1}}, 2, 1000, 300,
         {0, 779, 1001, 301}},
        {"equal parts keep the first display", {1340, 100, 200, 100}, {main, right}, 1, 200, 200, {1340, 700, 100, 100}},
        {"the larger part wins and only it is recorded", {1400, 100, 200, 100}, {main, right}, 2, 160, 100,
         {0, 880, 160, 100}},
    };
    for (const auto& c : cases) {
        const std::optional<RecordingGeometry> geometry = RecordingGeometry::make(c.rect, c.displays);
        // Stops the test here, as the checks below read through the optional.
        ASSERT_TRUE(geometry) << c.name;
        EXPECT_EQ(geometry->displayID, c.displayID) << c.name;
        EXPECT_EQ(geometry->pixelWidth, c.width) << c.name;
        EXPECT_EQ(geometry->pixelHeight, c.height) << c.name;
        // Compared with a tolerance because the flipped y comes from a subtraction of fractions,
        // such as 900 − 10.7 for the tiny region.
        EXPECT_NEAR(geometry->sourceRect.minX(), c.sourceRect.minX(), 1e-9) << c.name;
        EXPECT_NEAR(geometry->sourceRect.minY(), c.sourceRect.minY(), 1e-9) << c.name;
        EXPECT_NEAR(geometry->sourceRect.width(), c.sourceRect.width(), 1e-9) << c.name;
        // The expected region is cut from the input by the chosen display's frame. Display 2
        // stands last in its table rows and the other displays stand first, which is why back and
        // front suffice.
        EXPECT_EQ(geometry->screenRect, c.rect.intersected(geometry->displayID == 2 ? c.displays.back().frame
                                                                                       : c.displays.front().frame))
            << c.name;
    }
}

// The first two rectangles share just an edge with the display, at x = 1440 and y = 900, so their
// common area is zero. The others have no display at all, and one whose scale of 0 could give no
// pixels.
TEST(RecordingGeometry, aRectangleOnNoDisplayOrOnlyTouchingOneGivesNothing) {
    const Display main{1, Rect(0, 0, 1440, 900), 2};
    EXPECT_FALSE(RecordingGeometry::make({1440, 100, 50, 50}, {main}));
    EXPECT_FALSE(RecordingGeometry::make({100, 900, 50, 50}, {main}));
    EXPECT_FALSE(RecordingGeometry::make({100, 100, 50, 50}, {}));
    EXPECT_FALSE(RecordingGeometry::make({100, 100, 50, 50}, {Display{1, Rect(0, 0, 1440, 900), 0}}));
}

TEST(RecordingElapsedFormat, writesMinutesOrHours) {
    // Fractions are cut off, not rounded, so 59.9 still reads 0:59. Hours appear from 3600 on, and
    // a negative time reads as zero.
    const std::pair<double, const char*> cases[] = {{0, "0:00"},    {59.9, "0:59"},      {61, "1:01"},
                                                    {3599, "59:59"}, {3600, "1:00:00"}, {36000, "10:00:00"},
                                                    {-5, "0:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(RecordingElapsedFormat::string(seconds), text) << seconds;
}

} // namespace
} // namespace zentrope
