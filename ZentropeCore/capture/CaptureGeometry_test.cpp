/*
 * Checks the coordinate conversion, the window filter and the choice of display on two made-up
 * displays, so no real screen or window is needed.
 */
#include "CaptureGeometry.h"

#include "QtScreens.h"
#include "WindowList.h"

#include <gtest/gtest.h>

using namespace zentrope;
using namespace zentrope::CaptureGeometry;
using platform::FakeScreens;
using platform::ScreenInfo;
using platform::WindowInfo;

namespace {

// Main display 1440 × 900; a second one to its right whose top lies 180 points higher.
const ScreenInfo mainDisplay = FakeScreens::display(1, Rect(0, 0, 1440, 900), 1, 900);
// With a main display 900 points high, a top edge at 1080 lies at 900 - 1080 = -180 in Quartz
// points.
const ScreenInfo second = FakeScreens::display(2, Rect(1440, 0, 1920, 1080), 1, 900);

// layer and isOwn keep their defaults, which have to pass the filter; tests that want a window
// dropped change them afterwards.
WindowInfo window(std::uint32_t id, Rect quartzFrame) {
    WindowInfo info;
    info.id = id;
    info.quartzFrame = quartzFrame;
    info.isOnScreen = true;
    info.title = QStringLiteral("Title %1").arg(id);
    info.applicationName = QStringLiteral("App");
    return info;
}

} // namespace

TEST(CaptureGeometry, QuartzRectanglesBecomeGlobalPoints) {
    ASSERT_EQ(second.quartzFrame, Rect(1440, -180, 1920, 1080));
    const auto geometries = displayCoordinateGeometries({mainDisplay, second});
    ASSERT_EQ(geometries.size(), 2u);
    const struct {
        Rect quartz;
        Rect appKit;
    } cases[] = {
        {Rect(100, 100, 200, 50), Rect(100, 750, 200, 50)},
        {Rect(10, 20, 300, 100), Rect(10, 780, 300, 100)},
        {Rect(1500, -100, 120, 40), Rect(1500, 960, 120, 40)},
        {Rect(9000, 9000, 5, 7), Rect(9000, 9000, 5, 7)}, // on no display: unchanged
    };
    // The third case goes through the second display: its lower edge is at Quartz y -60, so global
    // y is 900 + 0 - (-60) = 960.
    for (const auto& c : cases) EXPECT_EQ(appKitFrame(c.quartz, geometries), c.appKit);
}

TEST(CaptureGeometry, WindowSelectionsKeepCapturableWindowsInOrder) {
    std::vector<WindowInfo> windows{window(1, Rect(10, 20, 300, 100)), window(2, Rect(50, 50, 1, 300)),
                                    window(3, Rect(60, 60, 2, 2)),     window(4, Rect(70, 70, 100, 100)),
                                    window(5, Rect(80, 80, 100, 100)), window(6, Rect(90, 90, 100, 100))};
    // Indices run one behind the ids, so these three lines rule out windows 4, 5 and 6, one reason
    // each. Window 2 is dropped for being 1 point wide, while window 3 is exactly 2 by 2 and
    // stays.
    windows[3].isOwn = true;
    windows[4].isOnScreen = false;
    windows[5].layer = 20;
    const auto selections = windowSelections(windows, {mainDisplay, second});
    ASSERT_EQ(selections.size(), 2u);
    EXPECT_EQ(selections[0], (WindowSelection{1, Rect(10, 780, 300, 100), "Title 1", "App"}));
    EXPECT_EQ(selections[1].windowID, 3u);
}

TEST(CaptureGeometry, DisplayUnderThePointer) {
    ScreenInfo unnumbered = FakeScreens::display(9, Rect(-800, 0, 800, 600), 1, 900);
    unnumbered.displayID.reset();
    // The unnumbered display comes first, so a fallback that merely took the first entry would be
    // noticed. The main display precedes the second, so (1440, 0) gives 2 only if a frame leaves
    // out its right edge and includes its left one.
    const std::vector<ScreenInfo> screens{unnumbered, mainDisplay, second};
    const struct {
        std::optional<Point> pointer;
        std::uint32_t display;
    } cases[] = {
        {Point{2000, 500}, 2},
        {Point{1440, 0}, 2},     // on the left edge of the second display
        {Point{-400, 300}, 1},   // on a display without a number: the first numbered one
        {Point{9000, 9000}, 1},  // outside every display
        {std::nullopt, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(displayUnderPointer(screens, c.pointer)->displayID, c.display);
    // With no numbered display in the list there is nothing to fall back on, even though the
    // pointer is on a display.
    EXPECT_FALSE(displayUnderPointer({unnumbered}, Point{-400, 300}));
}
