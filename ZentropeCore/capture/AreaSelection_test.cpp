/*
 * Checks the list of crossed displays, its comparison with a later list, and the reading of the
 * current screens. The first two tests pass their screens in directly; the last one replaces the
 * screens of the whole process by fakes and has to take them away again.
 */
#include "AreaSelection.h"

#include "QtScreens.h"

#include <gtest/gtest.h>

using namespace zentrope;
using platform::FakeScreens;
using platform::ScreenInfo;
using Geometry = AreaSelection::DisplayGeometry;

namespace {

// Listed right display first, so sorting by number shows.
const ScreenInfo left = FakeScreens::display(7, Rect(0, 0, 1440, 900), 2, 900);
// Spans x 1440 to 3360 and y -180 to 900, so it shares the edge x = 1440 with `left`.
const ScreenInfo right = FakeScreens::display(3, Rect(1440, -180, 1920, 1080), 1, 900);

} // namespace

TEST(AreaSelection, GeometriesAreTheCrossedDisplaysByNumber) {
    const std::vector<ScreenInfo> screens{right, left};
    ScreenInfo unnumbered = FakeScreens::display(1, Rect(-800, 0, 800, 600), 1, 900);
    unnumbered.displayID.reset();
    // The first rectangle runs from x 1000 to 2000 and so crosses the shared edge at 1440. The
    // third starts exactly on that edge, which leaves `left` out.
    const struct {
        Rect rect;
        std::vector<Geometry> expected;
    } cases[] = {
        {Rect(1000, 100, 1000, 200), {{3, right.frame, 1}, {7, left.frame, 2}}},
        {Rect(10, 10, 20, 20), {{7, left.frame, 2}}},
        // Touching an edge is not crossing it; a gap between displays crosses nothing.
        {Rect(1440, 800, 100, 100), {{3, right.frame, 1}}},
        {Rect(5000, 5000, 10, 10), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(AreaSelection::geometries(c.rect, screens), c.expected);
    // A display without a number never counts.
    EXPECT_TRUE(AreaSelection::geometries(Rect(-100, 10, 50, 50), {unnumbered}).empty());
}

TEST(AreaSelection, RemainsValidWhileTheSameDisplaysLieUnderIt) {
    const Rect rect(1000, 100, 1000, 200);
    // Taken with the screens as left, right; the first case below gives them the other way round
    // and must still match.
    const AreaSelection selection{rect, AreaSelection::geometries(rect, {left, right})};
    // Number and frame stay the same; the scale alone makes the selection invalid, as the same
    // points now mean fewer pixels.
    ScreenInfo rescaled = left;
    rescaled.scale = 1;
    // Still under the rectangle after the shift, so only the changed frame tells it apart.
    ScreenInfo moved = right;
    moved.frame = moved.frame.offsetBy(0, 10);
    const ScreenInfo elsewhere = FakeScreens::display(9, Rect(-1000, 0, 1000, 900), 1, 900);
    // Overlaps the area only in a corner, x 1000 to 1050 and y 250 to 300, which is enough to
    // count.
    const ScreenInfo beneath = FakeScreens::display(1, Rect(950, 250, 100, 100), 1, 900);
    const struct {
        std::vector<ScreenInfo> screens;
        bool valid;
    } cases[] = {
        {{right, left}, true},
        {{left, right, elsewhere}, true}, // a display the area never touched came
        {{rescaled, right}, false},
        {{left, moved}, false},
        {{left}, false},
        {{left, right, beneath}, false}, // a new display under the area
    };
    for (const auto& c : cases)
        EXPECT_EQ(selection.remainsValid(AreaSelection::geometries(rect, c.screens)), c.valid);

    const AreaSelection overNothing{Rect(5000, 5000, 10, 10), {}};
    EXPECT_FALSE(overNothing.remainsValid(std::vector<Geometry>{}));
}

TEST(AreaSelection, SnapshotReadsTheCurrentScreens) {
    platform::Screens::setCurrent(std::make_shared<FakeScreens>(std::vector<ScreenInfo>{left, right}));
    const AreaSelection selection = AreaSelection::snapshot(Rect(100, 100, 2000, 10));
    EXPECT_EQ(selection.displays, (std::vector<Geometry>{{3, right.frame, 1}, {7, left.frame, 2}}));
    EXPECT_TRUE(selection.remainsValid());
    platform::Screens::setCurrent(std::make_shared<FakeScreens>(std::vector<ScreenInfo>{left}));
    EXPECT_FALSE(selection.remainsValid());
    // The current screens outlast this test, so the fake must not stay behind for others.
    platform::Screens::setCurrent(nullptr);
}
