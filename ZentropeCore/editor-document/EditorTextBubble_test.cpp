#include "EditorTextBubble.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

namespace B = EditorTextBubble;

TEST(EditorTextBubbleTest, EmptyValueMeasuresThePlaceholder) {
    EXPECT_EQ(B::placeholder(), QStringLiteral("Type text"));
    EXPECT_EQ(B::textSize(QString(), 28), B::textSize(QStringLiteral("Type text"), 28));
    EXPECT_EQ(B::bubbleRect(QString(), {5, 5}, 28), B::bubbleRect(QStringLiteral("Type text"), {5, 5}, 28));
    const Size size = B::textSize(QStringLiteral("Type text"), 28);
    EXPECT_GT(size.width, 50);
    EXPECT_GT(size.height, 25);
    // A second line adds height but no width.
    const Size two = B::textSize(QStringLiteral("Type text\nType"), 28);
    EXPECT_EQ(two.width, size.width);
    EXPECT_GT(two.height, 1.8 * size.height);
}

TEST(EditorTextBubbleTest, RectanglesAtScale) {
    // A short word at 28 points keeps the minimum text box: 96 × 36 plus insets 16 and 12.
    EXPECT_EQ(B::bubbleRect(QStringLiteral("i"), {100, 50}, 28), (Rect{84, 38, 128, 60}));
    EXPECT_EQ(B::textRect(QStringLiteral("i"), {100, 50}, 28), (Rect{100, 50, 96, 36}));
    // Below 7 points the scale stays at 0.25: insets 4 and 3, minimum box 24 × 9.
    const Rect tiny = B::bubbleRect(QStringLiteral("i"), {100, 50}, 2);
    EXPECT_EQ(tiny.origin, (Point{96, 47}));
    EXPECT_EQ(tiny.size, (Size{32, 15}));
    EXPECT_EQ(B::origin(Rect{0, 0, 50, 50}, 56), (Point{32, 24}));
    EXPECT_EQ(B::origin(Rect{0, 0, 50, 50}), (Point{16, 12}));
    EXPECT_EQ(B::lineWidth(10), 1.5);
    EXPECT_EQ(B::lineWidth(56), 6);
}

TEST(EditorTextBubbleTest, PlacementCentresAndKeepsInside) {
    const Rect bubble = B::bubbleRect(QStringLiteral("i"), {0, 0}, 28); // 128 × 60
    EXPECT_EQ(B::unconstrainedOrigin({500, 500}, QStringLiteral("i"), 28), (Point{452, 482}));
    EXPECT_EQ(B::origin({500, 500}, QStringLiteral("i"), 28, {1000, 1000}), (Point{452, 482}));
    // Near the far edges the bubble ends at the image's edge; near the near edges it starts at 0.
    EXPECT_EQ(B::origin({995, 995}, QStringLiteral("i"), 28, {1000, 1000}),
              (Point{1000 - bubble.width() + 16, 1000 - bubble.height() + 12}));
    EXPECT_EQ(B::origin({1, 1}, QStringLiteral("i"), 28, {1000, 1000}), (Point{16, 12}));
    // Larger than the image: starts at the image's left and bottom edges.
    EXPECT_EQ(B::origin({50, 20}, QStringLiteral("i"), 28, {100, 40}), (Point{16, 12}));
}

TEST(EditorTextBubbleTest, OutlinePointsAtTheAnchor) {
    const Rect bubble{100, 100, 200, 80};
    const QPainterPath plain = B::outline({150, 150}, bubble);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(100, 100, 200, 80), 33.6, 33.6);
    EXPECT_EQ(plain.boundingRect(), rounded.boundingRect());
    EXPECT_EQ(plain.elementCount(), rounded.elementCount());

    struct Case {
        Point anchor;
        QPointF insideTail;
    };
    const Case cases[] = {
        {{200, 20}, {200, 40}},  // below: tail from the bottom edge
        {{200, 260}, {200, 240}}, // above
        {{20, 140}, {40, 140}},   // left, within the bubble's height
        {{380, 100}, {360, 110}}, // level with the bottom edge counts as beside
    };
    for (const Case& c : cases) {
        const QPainterPath path = B::outline(c.anchor, bubble);
        EXPECT_TRUE(path.contains(c.insideTail)) << c.anchor.x << "," << c.anchor.y;
        EXPECT_TRUE(path.contains(QPointF(200, 140)));
        EXPECT_LE(std::abs(path.boundingRect().left() - std::min(100.0, c.anchor.x)), 0.5);
        EXPECT_LE(std::abs(path.boundingRect().bottom() - std::max(180.0, c.anchor.y)), 0.5);
    }
}

} // namespace
} // namespace zentrope
