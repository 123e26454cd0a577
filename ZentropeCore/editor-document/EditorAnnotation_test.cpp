/*
 * Checks the editor's annotation value type case by case: colour and equality first, then bounds,
 * handles, dragging, hit tests, and the magnifier and ruler arithmetic. Annotations are built from
 * literal coordinates, and operations such as translated, recoloured and resized hand back a new
 * value that is compared with the expected one. An operation that does not apply to a case is
 * expected to give an empty optional. Coordinates have y growing upwards, so a top handle lies at
 * the largest y.
 */
#include "EditorAnnotation.h"
#include "EditorRulerLegend.h"
#include "EditorRulerMetrics.h"
#include "EditorTextBubble.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using A = EditorAnnotation;
using H = EditorResizeHandle;
const EditorColor red{1, 0, 0, 1};
const EditorColor blue{0, 0, 1, 1};

// The order matters: the first test compares each position with the numeric value of kind(), so a
// new case has to be inserted here where its enumerator stands. Some entries carry negative sizes
// on purpose, so the loops over this list also cover rectangles that were drawn backwards.
std::vector<A> oneOfEachCase() {
    return {
        A::Rectangle{{10, 10, -4, 6}, red, 2},
        A::Ellipse{{0, 0, 20, 10}, red, 3},
        A::Arrow{{0, 0}, {10, -5}, red, 2},
        A::Line{{5, 5}, {25, 5}, red, 4},
        A::Freehand{{{0, 0}, {10, 10}, {20, 0}}, red, 3},
        A::Text{QStringLiteral("Hello"), {-40, -40}, {100, 100}, red, 28},
        A::Step{3, {50, 50}, 20, red},
        A::Spotlight{{0, 0, -10, -10}},
        A::Magnify{{0, 0}, {100, 0}, 40, 2, red, 2},
        A::makeRuler(EditorRulerOrientation::horizontal, {0, 0}, {100, 40}, std::nullopt, red),
        A::Redact{{1, 2, 3, 4}},
        A::Blur{{5, 5, 10, 10}, 8},
        A::Erase{{7, 7, 3, 3}},
        A::Highlight{{0, 0, 40, 10}, red},
        A::Translation{{0, 0, 80, 20}, QStringLiteral("Hallo"), blue, 14},
    };
}

TEST(EditorAnnotationTest, CasesFollowTheDeclaredOrder) {
    const auto all = oneOfEachCase();
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(static_cast<size_t>(all[i].kind()), i);
}

// Four cases carry no colour, so both reading and recolouring give nothing. A translation reports
// its text colour, which is blue in the list, so it is recoloured to red to make the change
// visible.
TEST(EditorAnnotationTest, ColourByCase) {
    const auto all = oneOfEachCase();
    for (const A& a : all) {
        switch (a.kind()) {
        case A::Kind::spotlight:
        case A::Kind::redact:
        case A::Kind::blur:
        case A::Kind::erase:
            // The streamed kind number identifies the failing case, since the loop shares its
            // expectations between many cases.
            EXPECT_FALSE(a.color().has_value()) << int(a.kind());
            EXPECT_FALSE(a.recoloured(blue).has_value()) << int(a.kind());
            break;
        case A::Kind::translation:
            EXPECT_EQ(a.color(), blue);
            EXPECT_EQ(a.recoloured(red)->as<A::Translation>()->textColor, red);
            break;
        default:
            EXPECT_EQ(a.color(), red) << int(a.kind());
            EXPECT_EQ(a.recoloured(blue)->color(), blue) << int(a.kind());
        }
    }
}

TEST(EditorAnnotationTest, EqualityComparesCaseAndEveryValue) {
    // The same two points in reverse order are a different stroke, so point order is part of
    // equality.
    const A forward = A::Freehand{{{0, 0}, {1, 1}}, red, 2};
    const A backward = A::Freehand{{{1, 1}, {0, 0}}, red, 2};
    EXPECT_NE(forward, backward);
    EXPECT_EQ(forward, (A::Freehand{{{0, 0}, {1, 1}}, red, 2}));
    // Equal rectangles in different cases still differ, because the case itself takes part in the
    // comparison.
    EXPECT_NE(A(A::Redact{{0, 0, 5, 5}}), A(A::Erase{{0, 0, 5, 5}}));
    EXPECT_NE(A(A::Text{QStringLiteral("a"), {}, {}, red, 28}), A(A::Text{QStringLiteral("b"), {}, {}, red, 28}));
}

// The source diameter is held to 40 to 240 and the scale to 1.25 to 8. Here 500 and 1 become 240
// and 1.25, which gives a destination of 240 * 1.25 = 300.
TEST(EditorAnnotationTest, MagnifyConfigurationIsClamped) {
    const EditorMagnifyConfiguration configuration(500, 1);
    EXPECT_EQ(configuration, EditorMagnifyConfiguration(240, 1.25));
    EXPECT_DOUBLE_EQ(configuration.destinationDiameter(), 300);
    // The annotation is built with values outside the ranges, and the configuration read from it
    // is already clamped: 10 becomes 40 and 20 becomes 8.
    const A magnify = A::Magnify{{0, 0}, {100, 0}, 10, 20, red, 2};
    EXPECT_EQ(magnify.magnifyConfiguration(), EditorMagnifyConfiguration(40, 8));
    EXPECT_FALSE(A(A::Redact{}).magnifyConfiguration().has_value());
}

// Content bounds are the bare geometry, while bounds also leave room for the stroke.
TEST(EditorAnnotationGeometryTest, BoundsAndContentBounds) {
    struct Case {
        A annotation;
        Rect bounds;
        Rect content;
    };
    // Negative sizes are normalised first: x 10 with width -4 becomes x 6 with width 4. The
    // rectangle then grows by its full line width of 2 on each side, to {4, 8, 8, 10}, and the
    // arrow by 4 to make room for its head. An empty stroke gives a zero rectangle without any
    // outset. The magnifier covers both circles: the source spans -20 to 20 and the destination 60
    // to 140, so the content is 160 wide.
    const Case cases[] = {
        {A::Rectangle{{10, 10, -4, 6}, red, 2}, {4, 8, 8, 10}, {6, 10, 4, 6}},
        {A::Ellipse{{0, 0, 20, 10}, red, 3}, {-3, -3, 26, 16}, {0, 0, 20, 10}},
        {A::Arrow{{0, 0}, {10, -5}, red, 2}, {-4, -9, 18, 13}, {0, -5, 10, 5}},
        {A::Freehand{{}, red, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {A::Freehand{{{5, 5}}, red, 3}, {2, 2, 6, 6}, {5, 5, 0, 0}},
        {A::Step{1, {50, 50}, 20, red}, {32, 32, 36, 36}, {32, 32, 36, 36}},
        {A::Spotlight{{0, 0, -10, -10}}, {-10, -10, 10, 10}, {-10, -10, 10, 10}},
        {A::Magnify{{0, 0}, {100, 0}, 40, 2, red, 2}, {-22, -42, 164, 84}, {-20, -40, 160, 80}},
        {A::Blur{{5, 5, -10, 10}, 8}, {-5, 5, 10, 10}, {-5, 5, 10, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.annotation.bounds(), c.bounds) << int(c.annotation.kind());
        EXPECT_EQ(c.annotation.contentBounds(), c.content) << int(c.annotation.kind());
    }
}

TEST(EditorAnnotationGeometryTest, TextAndRulerBoundsCoverTheirParts) {
    const A text = A::Text{QString(), {-40, -40}, {100, 100}, red, 28};
    const Rect bubble = EditorTextBubble::bubbleRect(QString(), {100, 100}, 28);
    // The bubble is outset by 1.5 and joined with an 8 by 8 square centred on the anchor at {-40,
    // -40}. An empty string still has a bubble.
    EXPECT_EQ(text.bounds(), bubble.insetBy(-1.5, -1.5).united({-44, -44, 8, 8}));
    EXPECT_EQ(text.contentBounds(), text.bounds());

    // The end is given off the axis at y 40, and the explicit label origin lies far from the line,
    // so the upper edge of the bounds must come from the label.
    const A ruler = A::makeRuler(EditorRulerOrientation::horizontal, {0, 0}, {100, 40}, Point{20, 200}, red);
    const auto geometry = *ruler.rulerGeometry();
    EXPECT_EQ(geometry.labelRect.origin, (Point{20, 200}));
    // The tick reaches 6 below the line, outset by half the line width.
    EXPECT_EQ(ruler.bounds().minY(), -7.5);
    EXPECT_EQ(ruler.bounds().maxY(), geometry.labelRect.maxY());
    EXPECT_EQ(ruler.bounds().minX(), -1.5);
    EXPECT_EQ(ruler.contentBounds(), ruler.bounds());
}

// Moving must not change size or colour, and moving back by the opposite offset must restore an
// equal value.
TEST(EditorAnnotationGeometryTest, TranslationMovesEveryCaseRigidly) {
    for (const A& a : oneOfEachCase()) {
        const A moved = a.translated({3, -4});
        EXPECT_EQ(moved.contentBounds(), a.contentBounds().offsetBy(3, -4)) << int(a.kind());
        EXPECT_EQ(moved.color(), a.color());
        EXPECT_EQ(moved.translated({-3, 4}), a) << int(a.kind());
    }
}

TEST(EditorAnnotationGeometryTest, ResizeHandles) {
    using HP = A::HandlePoint;
    // The negative width normalises to x 0 to 10, so the handles sit on the normalised rectangle.
    // They run clockwise from the top left, and the comparison fixes that order.
    const A rectangle = A::Rectangle{{10, 0, -10, 10}, red, 2};
    EXPECT_EQ(rectangle.resizeHandlePoints(),
              (std::vector<HP>{{H::topLeft, {0, 10}},
                               {H::top, {5, 10}},
                               {H::topRight, {10, 10}},
                               {H::right, {10, 5}},
                               {H::bottomRight, {10, 0}},
                               {H::bottom, {5, 0}},
                               {H::bottomLeft, {0, 0}},
                               {H::left, {0, 5}}}));
    EXPECT_EQ(A(A::Line{{1, 2}, {3, 4}, red, 1}).resizeHandlePoints(),
              (std::vector<HP>{{H::start, {1, 2}}, {H::end, {3, 4}}}));
    // Steps and freehand strokes offer no handles at all.
    EXPECT_TRUE(A(A::Step{1, {}, 20, red}).resizeHandlePoints().empty());
    EXPECT_TRUE(A(A::Freehand{{{0, 0}, {1, 1}}, red, 1}).resizeHandlePoints().empty());

    const auto magnify = A(A::Magnify{{0, 0}, {100, 0}, 40, 2, red, 2}).resizeHandlePoints();
    // Eight handles surround the destination circle's square, followed by its centre and the
    // source anchor. The size is asserted fatally because the lines below index into the list.
    ASSERT_EQ(magnify.size(), 10u);
    EXPECT_EQ(magnify[0], (HP{H::topLeft, {60, 40}}));
    EXPECT_EQ(magnify[8], (HP{H::center, {100, 0}}));
    EXPECT_EQ(magnify[9], (HP{H::anchor, {0, 0}}));

    // Building the ruler directly leaves its end at x 50, off the vertical axis. The handle is
    // still placed on the axis, at the start's x of 5.
    const A ruler = A::Ruler{EditorRulerOrientation::vertical, {5, 5}, {50, 60}, {0, 0}, red, 3};
    const auto handles = ruler.resizeHandlePoints();
    ASSERT_EQ(handles.size(), 3u);
    EXPECT_EQ(handles[1], (HP{H::end, {5, 60}}));
    EXPECT_EQ(handles[2].handle, H::label);
    EXPECT_EQ(handles[2].point.x, ruler.rulerGeometry()->labelRect.midX());

    const A text = A::Text{QStringLiteral("Hi"), {0, 0}, {50, 50}, red, 28};
    const auto textHandles = text.resizeHandlePoints();
    ASSERT_EQ(textHandles.size(), 9u);
    // The handles surround the bubble rather than the text origin: the corner lies 16 to the left
    // of and 12 below {50, 50}.
    EXPECT_EQ(textHandles[6], (HP{H::bottomLeft, {34, 38}}));
    EXPECT_EQ(textHandles[8], (HP{H::anchor, {0, 0}}));
}

TEST(EditorAnnotationGeometryTest, DraggingHandles) {
    const A square = A::Rectangle{{0, 0, 10, 10}, red, 2};
    // The bottom right corner {10, 0} stays fixed. Dragging past it flips the rectangle, which
    // then spans x 10 to 20 and y -5 to 0.
    EXPECT_EQ(square.resized(H::topLeft, {20, -5})->as<A::Rectangle>()->rect, (Rect{10, -5, 10, 5}));
    // The left edge stays at 0 and the width would become 0, but it stops at a minimum of 2.
    EXPECT_EQ(square.resized(H::right, {0, 5})->as<A::Rectangle>()->rect, (Rect{0, 0, 2, 10}));
    // A rectangle has no anchor, yet the result is the unchanged annotation and not an empty
    // optional, unlike the unsupported handles below.
    EXPECT_EQ(square.resized(H::anchor, {50, 50}), square);

    const A line = A::Line{{0, 0}, {10, 10}, red, 2};
    EXPECT_EQ(line.resized(H::end, {5, 6}), A(A::Line{{0, 0}, {5, 6}, red, 2}));
    EXPECT_FALSE(line.resized(H::topLeft, {5, 6}).has_value());
    EXPECT_FALSE(A(A::Step{1, {}, 20, red}).resized(H::center, {5, 6}).has_value());
    EXPECT_FALSE(A(A::Freehand{{{0, 0}}, red, 1}).resized(H::start, {5, 6}).has_value());

    const A text = A::Text{QStringLiteral("Hi"), {0, 0}, {50, 50}, red, 28};
    const Rect bubble = EditorTextBubble::bubbleRect(QStringLiteral("Hi"), {50, 50}, 28);
    // Ten times the bubble's size would ask for a font of about 280, which stops at the upper
    // limit of 144.
    const auto grown = text.resized(H::topRight, {bubble.minX() + 10 * bubble.width(), bubble.minY() + 10 * bubble.height()});
    EXPECT_EQ(grown->as<A::Text>()->fontSize, 144);
    // The bigger bubble keeps its lower-left corner where the dragged rectangle starts.
    EXPECT_EQ(grown->as<A::Text>()->origin, EditorTextBubble::origin(bubble, 144));
    // A width of 1 would shrink the text to almost nothing, so the font size stops at the lower
    // limit of 8.
    const auto shrunk = text.resized(H::right, {bubble.minX() + 1, 0});
    EXPECT_EQ(shrunk->as<A::Text>()->fontSize, 8);
    EXPECT_EQ(text.resized(H::anchor, {7, 8})->as<A::Text>()->anchor, (Point{7, 8}));

    // Dragging the rim changes the source diameter: twice the pointer's distance from the centre,
    // divided by the scale. A distance of 300 gives 600 / 2 = 300, limited to 240, and a distance
    // of 0 gives the minimum of 40. The top handle uses only the vertical distance, so 60 gives
    // 120 / 2 = 60.
    const A magnify = A::Magnify{{0, 0}, {100, 0}, 80, 2, red, 2};
    EXPECT_EQ(magnify.resized(H::topLeft, {100, 0})->as<A::Magnify>()->sourceDiameter, 40);
    EXPECT_EQ(magnify.resized(H::topLeft, {400, 0})->as<A::Magnify>()->sourceDiameter, 240);
    EXPECT_EQ(magnify.resized(H::top, {400, 60})->as<A::Magnify>()->sourceDiameter, 60);
    EXPECT_EQ(A(A::Magnify{{0, 0}, {100, 0}, 80, 0.4, red, 2}).resized(H::left, {100, 0})->as<A::Magnify>()->sourceDiameter,
              40);
    EXPECT_FALSE(magnify.resized(H::label, {0, 0}).has_value());

    const A ruler = A::Ruler{EditorRulerOrientation::horizontal, {0, 0}, {100, 0}, {30, 16}, red, 3};
    // The pointer's y of 30 is dropped to keep the ruler horizontal, and the label stays where it
    // was.
    const auto endMoved = ruler.resized(H::end, {50, 30});
    EXPECT_EQ(endMoved->as<A::Ruler>()->end, (Point{50, 0}));
    EXPECT_EQ(endMoved->as<A::Ruler>()->labelOrigin, (Point{30, 16}));
    EXPECT_EQ(ruler.resized(H::start, {20, 30})->as<A::Ruler>()->start, (Point{20, 0}));
    // The label is centred on the pointer, so its stored origin has to be worked out from the
    // label's size.
    const auto labelMoved = *ruler.resized(H::label, {200, 200});
    const Rect label = labelMoved.rulerGeometry()->labelRect;
    EXPECT_DOUBLE_EQ(label.midX(), 200);
    EXPECT_DOUBLE_EQ(label.midY(), 200);
    EXPECT_FALSE(ruler.resized(H::top, {0, 0}).has_value());
}

TEST(EditorAnnotationGeometryTest, MovingMagnifierParts) {
    const A magnify = A::Magnify{{0, 0}, {100, 0}, 80, 2, red, 2};
    EXPECT_EQ(magnify.movedMagnifySource({5, 6})->as<A::Magnify>()->anchor, (Point{5, 6}));
    EXPECT_EQ(magnify.movedMagnifySource({5, 6})->as<A::Magnify>()->center, (Point{100, 0}));
    // The argument is an offset and not a position: {100, 0} moved by {5, 6} becomes {105, 6}.
    EXPECT_EQ(magnify.movedMagnifyCenter({5, 6})->as<A::Magnify>()->center, (Point{105, 6}));
    EXPECT_FALSE(A(A::Redact{}).movedMagnifyCenter({1, 1}).has_value());
}

TEST(EditorAnnotationGeometryTest, HitTests) {
    struct Case {
        A annotation;
        Point point;
        bool hit;
    };
    // Pairs of points just inside and outside the limit fix the tolerance. A filled area such as
    // redact is widened by 8 on each side and excludes its far edge, so 17.9 hits and 18 misses.
    // The magnifier adds 8 to each radius: 20 + 8 = 28 around the source. A step has no extra
    // margin beyond its radius of 18. A stroke of one point is never hit, even at that point,
    // while an arrow of zero length still is.
    const Case cases[] = {
        {A::Rectangle{{0, 0, 10, 10}, red, 2}, {5, 5}, true},
        {A::Rectangle{{0, 0, 10, 10}, red, 2}, {-3.9, 5}, true},
        {A::Rectangle{{0, 0, 10, 10}, red, 2}, {-4.1, 5}, false},
        {A::Line{{0, 0}, {100, 0}, red, 2}, {50, 8}, true},
        {A::Line{{0, 0}, {100, 0}, red, 2}, {50, 8.1}, false},
        {A::Arrow{{0, 0}, {100, 0}, red, 4}, {50, 11.9}, true},
        {A::Arrow{{0, 0}, {100, 0}, red, 4}, {107, 0}, true},
        {A::Arrow{{0, 0}, {0, 0}, red, 1}, {3, 4}, true},
        {A::Freehand{{{5, 5}}, red, 3}, {5, 5}, false},
        {A::Freehand{{{0, 0}, {10, 0}, {10, 10}}, red, 1}, {12, 5}, true},
        {A::Freehand{{{0, 0}, {10, 0}, {10, 10}}, red, 1}, {0, 10}, false},
        {A::Step{1, {0, 0}, 20, red}, {18, 0}, true},
        {A::Step{1, {0, 0}, 20, red}, {18.1, 0}, false},
        {A::Spotlight{{0, 0, 10, 10}}, {-7.9, 5}, true},
        {A::Spotlight{{0, 0, 10, 10}}, {-8.1, 5}, false},
        {A::Redact{{0, 0, 10, 10}}, {17.9, 17.9}, true},
        {A::Redact{{0, 0, 10, 10}}, {18, 5}, false},
        {A::Magnify{{0, 0}, {100, 0}, 40, 2, red, 2}, {0, 27.9}, true},
        {A::Magnify{{0, 0}, {100, 0}, 40, 2, red, 2}, {0, 28.1}, false},
        {A::Magnify{{0, 0}, {100, 0}, 40, 2, red, 2}, {100, 47.9}, true},
        {A::Ruler{EditorRulerOrientation::horizontal, {0, 0}, {100, 0}, {0, 100}, red, 3}, {50, -8.9}, true},
        {A::Ruler{EditorRulerOrientation::horizontal, {0, 0}, {100, 0}, {0, 100}, red, 3}, {50, -9.1}, false},
        {A::Ruler{EditorRulerOrientation::horizontal, {0, 0}, {100, 0}, {0, 100}, red, 3}, {-7, 96}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.annotation.contains(c.point), c.hit)
            << int(c.annotation.kind()) << " at " << c.point.x << "," << c.point.y;
    }
}

// The connecting line runs from rim to rim: the source ends at 0 + 20 and the destination begins
// at 100 - 40.
TEST(EditorAnnotationGeometryTest, MagnifierGeometry) {
    const auto apart = A::magnifyGeometry({0, 0}, {100, 0}, 40, 2);
    EXPECT_EQ(apart.sourceRect, (Rect{-20, -20, 40, 40}));
    EXPECT_EQ(apart.destinationRect, (Rect{60, -40, 80, 80}));
    EXPECT_EQ(apart.lineStart, (Point{20, 0}));
    EXPECT_EQ(apart.lineEnd, (Point{60, 0}));
    // The radii 20 and 40 add up to the distance of 60, so no gap is left and the line collapses
    // to a single point.
    const auto touching = A::magnifyGeometry({0, 0}, {60, 0}, 40, 2);
    EXPECT_EQ(touching.lineStart, (Point{0, 0}));
    EXPECT_EQ(touching.lineEnd, (Point{0, 0}));
    // Zero diameters become 1, so neither rectangle is empty. The range of 40 to 240 is not
    // applied here.
    const auto degenerate = A::magnifyGeometry({0, 0}, {0, 0}, 0, 0);
    EXPECT_EQ(degenerate.sourceRect, (Rect{-0.5, -0.5, 1, 1}));
    EXPECT_EQ(degenerate.destinationRect, (Rect{-0.5, -0.5, 1, 1}));
}

TEST(EditorAnnotationGeometryTest, RulerMeasures) {
    struct Case {
        EditorRulerOrientation orientation;
        Point start;
        Point end;
        Point storedEnd;
        std::int64_t pixels;
    };
    const auto h = EditorRulerOrientation::horizontal;
    const auto v = EditorRulerOrientation::vertical;
    // The end is first put on the ruler's axis, then the length is counted in whole pixels without
    // its sign: 2.5 counts as 3, and 10 to -30 as 40. Even a length of 0.4 counts as 1.
    const Case cases[] = {
        {h, {0, 0}, {0.4, 30}, {0.4, 0}, 1},
        {h, {0, 0}, {2.5, 0}, {2.5, 0}, 3},
        {h, {0, 0}, {0.5, 0}, {0.5, 0}, 1},
        {h, {10, 5}, {-30, 9}, {-30, 5}, 40},
        {v, {10, 10}, {50, 50}, {10, 50}, 40},
        {v, {0, 0}, {0, -1.5}, {0, -1.5}, 2},
    };
    for (const Case& c : cases) {
        const A ruler = A::makeRuler(c.orientation, c.start, c.end, std::nullopt, red);
        const auto* stored = ruler.as<A::Ruler>();
        EXPECT_EQ(stored->end, c.storedEnd);
        EXPECT_EQ(ruler.rulerPixels(), c.pixels);
        EXPECT_EQ(stored->lineWidth, 3);
        EXPECT_EQ(stored->labelOrigin, EditorRulerMetrics::labelOrigin(c.orientation, c.start, c.storedEnd, c.pixels));
    }
    const Size label = EditorRulerMetrics::labelSize(40);
    // The label starts 16 beside a vertical line or 16 above a horizontal one, and is centred on
    // the line's midpoint of 30 in the other direction.
    EXPECT_EQ(EditorRulerMetrics::labelOrigin(v, {10, 10}, {10, 50}, 40), (Point{26, 30 - label.height / 2}));
    EXPECT_EQ(EditorRulerMetrics::labelOrigin(h, {10, 10}, {50, 10}, 40), (Point{30 - label.width / 2, 26}));
    EXPECT_GT(label.width, 12);
    EXPECT_EQ(EditorRulerMetrics::text(0), QStringLiteral("1 px"));
    EXPECT_FALSE(A(A::Redact{}).rulerPixels().has_value());
}

// The two key hints are present in each case tried here. The measurement is a third line that
// needs both an orientation and a pixel count, and a count of 0 reads as 1 px.
TEST(EditorAnnotationGeometryTest, RulerLegend) {
    using L = QStringList;
    EXPECT_EQ(EditorRulerLegend::lines(EditorRulerOrientation::horizontal, std::nullopt),
              (L{QStringLiteral("Hold V for vertical ruler"), QStringLiteral("Hold H for horizontal ruler")}));
    // value(2) gives an empty string when the line is absent, so the test fails cleanly instead of
    // indexing out of range.
    EXPECT_EQ(EditorRulerLegend::lines(EditorRulerOrientation::horizontal, 0).value(2),
              QStringLiteral("Horizontal ruler • 1 px"));
    EXPECT_EQ(EditorRulerLegend::lines(std::nullopt, 7).size(), 2);
}

} // namespace
} // namespace zentrope
