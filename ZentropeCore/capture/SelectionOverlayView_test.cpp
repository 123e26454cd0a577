/*
 * Checks the overlay view from outside: its static layout functions by value, its painting by
 * sampling rendered pixels, and its mouse and key handling through simulated events and the two
 * callbacks. Pixels are addressed in view coordinates with y up, whereas the simulated mouse
 * positions are widget coordinates with y down. Most tests start from one small view whose display
 * begins at global x = 1000, so a missing conversion between global and view points shows up as a
 * wrong result.
 */
#include "SelectionOverlayView.h"

#include "OverlayTestImages.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace zentrope;
using zentrope::testing::kDimAlpha;
using zentrope::testing::pixel;
using zentrope::testing::rendered;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// How many pixels of a view rectangle are nearly opaque.
int opaquePixels(const QImage& image, const Rect& area) {
    // The threshold of 200 lies between the dimming and the readout's background, whose alpha is
    // 0.92 * 255, about 235. Upper edges are excluded, so an area 120 wide counts 120 columns.
    int count = 0;
    for (int y = int(area.minY()); y < int(area.maxY()); ++y)
        for (int x = int(area.minX()); x < int(area.maxX()); ++x) count += pixel(image, x, y).alpha() > 200 ? 1 : 0;
    return count;
}

std::unique_ptr<SelectionOverlayView> makeView() {
    auto view = std::make_unique<SelectionOverlayView>();
    view->resize(kWidth, kHeight);
    // The offset of 1000 keeps global and view x apart; with a frame at 0 the conversions would
    // change nothing.
    view->setScreenFrame(Rect(1000, 0, kWidth, kHeight));
    return view;
}

} // namespace

TEST(SelectionOverlayView, ReadoutLinesRoundToWholePointsWithYFromTheTop) {
    // On a main display 1080 points high the selection's top edge lies 1080 - 71.3 below its top.
    const auto [position, size] =
        SelectionOverlayView::readoutLines(Rect(10.2, 20.7, 100.4, 50.6), QRectF(0, 0, 1920, 1080));
    // The exact values are 10.2 and 1008.7, so truncating instead of rounding would show as Y
    // 1008. In the same way the height 50.6 has to become 51.
    EXPECT_EQ(position, QStringLiteral("X 10   Y 1009"));
    EXPECT_EQ(size, QStringLiteral("W 100   H 51"));
}

TEST(SelectionOverlayView, ReadoutBoxStaysBesideThePointerAndInside) {
    const Size box{100, 40};
    struct Case {
        const char* name;
        Rect bounds;
        Point cursor;
        Point expected;
    };
    // For a 100 by 40 box in 800 by 600, x may be at most 800 - 100 - 8 = 692, which caps 780 +
    // 12. At pointer y = 30 the place below would be 30 - 40 - 12 = -22, so the box flips to 42;
    // in the view 80 high that is capped at 80 - 40 - 8 = 32.
    const std::vector<Case> cases = {
        {"below and right of the pointer", Rect(0, 0, 800, 600), {400, 300}, {412, 248}},
        {"near the bottom: above the pointer", Rect(0, 0, 800, 600), {400, 30}, {412, 42}},
        {"near the right: pushed left", Rect(0, 0, 800, 600), {780, 300}, {692, 248}},
        {"near the top of a low view: held below it", Rect(0, 0, 800, 80), {400, 30}, {412, 32}},
        {"pointer left of the view", Rect(0, 0, 800, 600), {-50, 300}, {8, 248}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionOverlayView::readoutBox(c.bounds, c.cursor, box), Rect(c.expected, box)) << c.name;
}

TEST(SelectionOverlayView, WithNothingChosenTheWholeDisplayIsDimmed) {
    auto view = makeView();
    const QImage image = rendered(*view);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {399, 299}, {200, 150}, {0, 299}}) {
        EXPECT_EQ(pixel(image, x, y).alpha(), kDimAlpha) << x << "," << y;
        // The dimming is black, so it adds no colour of its own.
        EXPECT_EQ(pixel(image, x, y).red(), 0);
    }
}

TEST(SelectionOverlayView, SelectionIsCutOutAndOutlined) {
    auto view = makeView();
    view->setSelection(Rect(100, 100, 200, 100));
    view->setCursorPoint({300, 100});
    const QImage plain = rendered(*view);
    EXPECT_EQ(pixel(plain, 200, 150).alpha(), 0);
    // The light line is 2 wide and centred at x = 100.5, so it covers the pixel column at 100
    // completely.
    EXPECT_GT(pixel(plain, 100, 150).red(), 150); // the light line on the edge
    EXPECT_GT(pixel(plain, 100, 150).alpha(), 240);
    EXPECT_EQ(pixel(plain, 50, 50).alpha(), kDimAlpha);
    // The area below and around the pointer where the readout goes. It ends at y = 95 to stay
    // clear of the outline, whose dark stroke reaches 1.5 points below the selection's edge at
    // 100.
    const Rect besidePointer(280, 0, 120, 95);
    EXPECT_EQ(opaquePixels(plain, besidePointer), 0);

    view->setShowsGeometryReadout(true);
    EXPECT_GT(opaquePixels(rendered(*view), besidePointer), 500);
}

// Over a still of the screen (no compositing manager) nothing is see-through: the still shows
// dimmed outside and unchanged inside the selection and the hover hole, pixel for pixel even on
// a display of scale 2.
TEST(SelectionOverlayView, AStillOfTheScreenShowsUnderTheDimmingAndInTheHoles) {
    const QColor blue(40, 90, 200), green(30, 180, 60);
    // Two image pixels for each view point in both directions, as a display of scale 2 delivers.
    QImage still(kWidth * 2, kHeight * 2, QImage::Format_RGB32);
    still.fill(blue);
    // The still's top left quarter (the view's top left, y up from the bottom) in green.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) still.setPixelColor(x, y, green);
    auto view = makeView();
    view->setBackdrop(still);
    view->setSelection(Rect(100, 100, 200, 100));
    const QImage image = rendered(*view);
    // The green quarter covers view x 0 to 200 and y 150 to 300. The first two samples are
    // therefore blue and the third green, and the selection straddles the border so that both
    // colours are tested inside it.
    const QColor inside = pixel(image, 250, 150), outside = pixel(image, 350, 20), topLeft = pixel(image, 20, 280);
    EXPECT_EQ(inside, blue);
    EXPECT_EQ(pixel(image, 150, 180), green);
    EXPECT_EQ(outside.alpha(), 255);
    // Dimming leaves 0.58 of the still's brightness: blue 200 becomes 116 and red 40 about 23. The
    // tolerance of 2 absorbs rounding.
    EXPECT_NEAR(outside.blue(), int(blue.blue() * 0.58), 2);
    EXPECT_NEAR(outside.red(), int(blue.red() * 0.58), 2);
    EXPECT_NEAR(topLeft.green(), int(green.green() * 0.58), 2);

    // The selection has to be emptied first, since the hover hole is not drawn while there is one.
    view->setSelection(Rect::zero());
    view->setHoverWindowFrame(Rect(1300, 20, 50, 50)); // view (300, 20, 50, 50)
    EXPECT_EQ(pixel(rendered(*view), 320, 40), blue);
}

TEST(SelectionOverlayView, HoverFrameIsCutOutOnlyOnItsDisplayAndBeforeADrag) {
    auto view = makeView();
    view->setHoverWindowFrame(Rect(1100, 50, 100, 100)); // view (100, 50, 100, 100)
    const QImage hovered = rendered(*view);
    EXPECT_EQ(pixel(hovered, 150, 100).alpha(), 0);
    // Just inside the hole's left edge, where the highlight draws its blue border.
    const QColor edge = pixel(hovered, 101, 100);
    EXPECT_GT(edge.blue(), 200);
    EXPECT_LT(edge.red(), 60);
    EXPECT_EQ(pixel(hovered, 50, 100).alpha(), kDimAlpha);

    // In view coordinates this begins at x = -900 and ends at -800, so nothing of it is left after
    // clipping to the bounds.
    view->setHoverWindowFrame(Rect(100, 50, 100, 100)); // on another display
    EXPECT_EQ(pixel(rendered(*view), 150, 100).alpha(), kDimAlpha);

    view->setHoverWindowFrame(Rect(1100, 50, 100, 100));
    // The selection lies away from the sampled point, so the dimming there shows that the hover
    // hole is gone and not merely covered.
    view->setSelection(Rect(300, 200, 50, 50));
    EXPECT_EQ(pixel(rendered(*view), 150, 100).alpha(), kDimAlpha);
}

TEST(SelectionOverlayView, OwnMouseHandlingReportsInViewCoordinates) {
    auto view = makeView();
    std::optional<Rect> selected;
    int cancels = 0;
    view->onSelection = [&](Rect r) { selected = r; };
    view->onCancel = [&] { ++cancels; };

    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(view.get(), QPoint(110, 60));
    // The press at widget y = 10 is view y = 290 and the move to 60 is 240, so the lower edge is
    // 240 and the height 50.
    EXPECT_EQ(view->selection(), Rect(10, 240, 100, 50));
    // Released outside: clamped into the bounds.
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(500, -20));
    // The release is at view (500, 320), clamped to (400, 300). Measured from the start (10, 290)
    // that leaves 390 by 10.
    EXPECT_EQ(selected, Rect(10, 290, 390, 10));
    EXPECT_EQ(cancels, 0);

    selected.reset();
    // Press and release at one point give an empty selection, which has to cancel without
    // reporting a rectangle.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(selected, std::nullopt);
    EXPECT_EQ(cancels, 1);

    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 2);
}
