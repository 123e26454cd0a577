/*
 * Checks snapping and restoring with plain numbers and no windows. The snapping cases share one
 * table and use the default threshold of 14 and margin of 24; the restoring cases walk through the
 * order in which a frame is chosen.
 */
#include "SearchPickerSnap.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using SearchPickerSnap::Result;

const Rect screen(0, 0, 1440, 900);

TEST(SearchPickerSnap, SnapsToTheNearestGuideWithinReach) {
    struct Case {
        Point proposed;
        Size size;
        Rect frame;
        Point origin;
        std::optional<double> snappedX, snappedY;
    };
    // A 400 by 300 panel on this screen has x origins 24, 520 and 1016, and y origins 24, 300 and
    // 576. So x 515 moves by 5, y 10 moves by exactly 14, and x 504 stays because it is 16 away. A
    // width of 401 centres at 519.5, which rounds to 520.
    const Case cases[] = {
        {{515, 10}, {400, 300}, screen, {520, 24}, 720, 24},
        {{504, 10}, {400, 300}, screen, {504, 24}, {}, 24},
        {{-100, 400}, {400, 300}, screen, {0, 400}, {}, {}},
        {{10, 300}, {1400, 300}, screen, {20, 300}, 720, 450},
        {{519, 200}, {401, 300}, Rect(0, 0, 1440, 900), {520, 200}, 720, {}},
        // Left (24) and centre (40) both lie 8 away: the earlier candidate wins.
        {{32, 600}, {120, 100}, Rect(0, 0, 200, 900), {24, 600}, 24, {}},
    };
    for (const Case& c : cases) {
        const Result r = SearchPickerSnap::snap(c.proposed, c.size, c.frame);
        EXPECT_EQ(r.origin, c.origin) << c.proposed.x;
        EXPECT_EQ(r.snappedX, c.snappedX) << c.proposed.x;
        EXPECT_EQ(r.snappedY, c.snappedY) << c.proposed.x;
    }
    EXPECT_EQ(SearchPickerSnap::snap({504, 10}, {400, 300}, screen).verticalGuides, (std::vector<double>{24, 720, 1416}));
    // 1400 plus two margins is 1448, more than 1440, so only the centre line is offered.
    EXPECT_EQ(SearchPickerSnap::snap({10, 10}, {1400, 300}, screen).verticalGuides, (std::vector<double>{720}));
}

TEST(SearchPickerSnap, RestoresRememberedPositionsOntoAScreen) {
    const Rect left(0, 0, 1000, 800);
    const Rect right(1000, 100, 800, 600);
    // The probe point at x 1900 is on neither screen, but the panel overlaps the right one, where
    // 1800 - 400 limits x to 1400.
    EXPECT_EQ(SearchPickerSnap::restoredOrigin({400, 300}, {1700, 690}, {left, right}, left), (Point{1400, 390}));
    EXPECT_EQ(SearchPickerSnap::restoredOrigin({400, 300}, {9000, 9000}, {left, right}, right), (Point{1400, 400}));
    EXPECT_EQ(SearchPickerSnap::restoredOrigin({400, 300}, {9000, 9000}, {left, right}, std::nullopt), (Point{600, 500}));
    EXPECT_EQ(SearchPickerSnap::restoredOrigin({400, 300}, {10, 10}, {}, std::nullopt), std::nullopt);
}

} // namespace
} // namespace zentrope
