/*
 * Checks the label for each mix of empty and filled names, and the choice of window for points
 * inside, outside and on the edges of nested frames.
 */
#include "WindowSelection.h"

#include <gtest/gtest.h>

using namespace zentrope;

TEST(WindowSelection, Label) {
    const struct {
        const char* application;
        const char* title;
        QString label;
    } cases[] = {
        {"Firefox", "Inbox", QStringLiteral("Firefox \u00B7 Inbox")},
        {"Firefox", "", QStringLiteral("Firefox")},
        {"", "Inbox", QStringLiteral("Inbox")},
        {"", "", QStringLiteral("Window")},
    };
    for (const auto& c : cases)
        EXPECT_EQ((WindowSelection{1, Rect(), c.title, c.application}.label()), c.label);
}

TEST(WindowSelection, FrontmostTakesTheFirstWindowHoldingThePoint) {
    // The first window spans 100 to 300 across and 100 to 200 up, wholly inside the second, so an
    // answer of 2 shows that the point missed the first.
    const std::vector<WindowSelection> windows{
        {1, Rect(100, 100, 200, 100), "front", "A"},
        {2, Rect(0, 0, 1000, 1000), "back", "B"},
    };
    const struct {
        Point point;
        std::optional<std::uint32_t> window;
    } cases[] = {
        {{150, 150}, 1},
        {{100, 100}, 1}, // minimum edges are inside
        {{300, 150}, 2}, // the right edge is not
        {{50, 50}, 2},
        {{1000, 50}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = WindowSelection::frontmost(c.point, windows);
        // Reduces the result to an optional ID, so a miss compares equal to nullopt.
        EXPECT_EQ(found ? std::optional(found->windowID) : std::nullopt, c.window) << c.point.x << "," << c.point.y;
    }
    EXPECT_FALSE(WindowSelection::frontmost({1, 1}, {}));
}
