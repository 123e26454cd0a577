/*
 * Checks zoom stepping and the canvas arithmetic with plain numbers, including the limits at both
 * ends.
 */
#include "EditorCanvasLayout.h"
#include "EditorZoom.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// The step is added to the current zoom and then limited: 1.9 + 0.3 stops at 2, and 1.9 - 5 stops
// at 0.1.
TEST(EditorCanvasLayoutTest, ZoomSteps) {
    EXPECT_DOUBLE_EQ(EditorZoom::value(0.3, 1.9, 0.1, 2), 2);
    EXPECT_DOUBLE_EQ(EditorZoom::value(-5, 1.9, 0.1, 2), 0.1);
    EXPECT_DOUBLE_EQ(EditorZoom::value(0.25, 1, 0.1, 2), 1.25);
}

TEST(EditorCanvasLayoutTest, CanvasAndImageRect) {
    EXPECT_EQ(EditorCanvasLayout::canvasSize({1200, 300}, {1000, 800}), (Size{1200, 800}));
    EXPECT_EQ(EditorCanvasLayout::imageRect({400, 300}, 1, {1000, 800}), (Rect{300, 250, 400, 300}));
    EXPECT_EQ(EditorCanvasLayout::imageRect({400, 300}, 3, {1200, 900}), (Rect{0, 0, 1200, 900}));
    // Each axis is centred separately: the width of 1200 overflows and starts at 0, while the
    // height leaves (1000 - 900) / 2 = 50.
    EXPECT_EQ(EditorCanvasLayout::imageRect({400, 300}, 3, {1000, 1000}), (Rect{0, 50, 1200, 900}));
}

TEST(EditorCanvasLayoutTest, CentredScrollPosition) {
    struct Case {
        Point mid;
        Size viewport;
        Size canvas;
        Point expected;
    };
    const Case cases[] = {
        {{100, 100}, {500, 500}, {2000, 2000}, {0, 0}},
        {{1900, 1900}, {500, 500}, {2000, 2000}, {1500, 1500}},
        {{1000, 1000}, {500, 500}, {2000, 2000}, {750, 750}},
        {{1000, 300}, {500, 500}, {500, 500}, {0, 0}},
        {{1000, 100}, {500, 500}, {2000, 500}, {750, 0}},
    };
    for (const Case& c : cases) {
        // Only the middle matters, so any size around it would do.
        const Rect rect{c.mid.x - 10, c.mid.y - 10, 20, 20};
        EXPECT_EQ(EditorCanvasLayout::centredBoundsOrigin(rect, c.viewport, c.canvas), c.expected);
    }
}

} // namespace
} // namespace zentrope
