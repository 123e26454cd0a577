#include "Geometry.h"

#include <gtest/gtest.h>

using zentrope::Rect;

TEST(Geometry, StandardizesNegativeSizes) {
    const Rect r{10, 20, -4, -6};
    EXPECT_EQ(r.standardized(), (Rect{6, 14, 4, 6}));
    EXPECT_DOUBLE_EQ(r.minX(), 6);
    EXPECT_DOUBLE_EQ(r.maxY(), 20);
}

TEST(Geometry, IntersectionUnionAndNull) {
    const Rect a{0, 0, 10, 10};
    const Rect b{5, 5, 10, 10};
    EXPECT_EQ(a.intersected(b), (Rect{5, 5, 5, 5}));
    EXPECT_EQ(a.united(b), (Rect{0, 0, 15, 15}));
    EXPECT_TRUE(a.intersected(Rect{20, 20, 1, 1}).isNull());
    EXPECT_EQ(Rect::null().united(b), b);
    // Edges that only touch meet in an empty rectangle and do not count as intersecting.
    const Rect touching = a.intersected(Rect{10, 0, 5, 5});
    EXPECT_FALSE(touching.isNull());
    EXPECT_TRUE(touching.isEmpty());
    EXPECT_FALSE(a.intersects(Rect{10, 0, 5, 5}));
}

TEST(Geometry, IntegralAndInsets) {
    EXPECT_EQ((Rect{0.5, 0.25, 1.0, 1.5}).integral(), (Rect{0, 0, 2, 2}));
    EXPECT_EQ((Rect{0, 0, 10, 10}).insetBy(2, 3), (Rect{2, 3, 6, 4}));
    EXPECT_TRUE((Rect{0, 0, 10, 10}).insetBy(6, 0).isNull());
    // Top is the high-y side in a bottom-left system.
    EXPECT_EQ((Rect{0, 0, 10, 10}).inset({.top = 1, .left = 2, .bottom = 3, .right = 4}), (Rect{2, 3, 4, 6}));
}
