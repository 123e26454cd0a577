/*
 * Checks the overlay's label placement, highlighting, painting and click handling, then the camera
 * cursor. The view is 400 by 300 with its screen frame at the origin, so global and view points
 * coincide and only widget positions need their y flipped. Highlight tests call
 * updateHighlightedWindow directly, while the click test sends events through QTest. Rendered
 * images are judged by alpha and brightness at chosen points, which avoids depending on exact
 * glyph shapes.
 */
#include "WindowSelectionOverlayView.h"

#include "OverlayTestImages.h"
#include "SelectionCursor.h"
#include "TestSupport.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

using namespace zentrope;
using zentrope::testing::kDimAlpha;
using zentrope::testing::pixel;
using zentrope::testing::rendered;

namespace {

constexpr int kViewWidth = 400;
constexpr int kViewHeight = 300;

// This frame and the next overlap from 100 to 150 on both axes, so a point such as (120, 120) lies
// in both and list order must decide.
const WindowSelection kFront{1, Rect(50, 50, 100, 100), "Front", "App"};
const WindowSelection kBack{2, Rect(100, 100, 150, 150), "Back", "App"};
// Half off the overlay at the top right.
const WindowSelection kOverhanging{3, Rect(300, 200, 200, 200), "Wide", "App"};

// The widget position of a view point (origin at the bottom left).
QPoint at(double x, double y) { return QPoint(int(x), int(kViewHeight - y)); }

// Counts paint events as a filter on the view; returning false lets each event go on to the view,
// so it still paints.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

std::unique_ptr<WindowSelectionOverlayView> makeView(std::vector<WindowSelection> windows) {
    auto view = std::make_unique<WindowSelectionOverlayView>(std::move(windows));
    view->resize(kViewWidth, kViewHeight);
    view->setScreenFrame(Rect(0, 0, kViewWidth, kViewHeight));
    return view;
}

} // namespace

TEST(WindowSelectionOverlayView, LabelBoxSitsInTheTopLeftCorner) {
    const Size text{80, 15};
    struct Case {
        const char* name;
        Rect window;
        Rect expected;
    };
    // For the roomy window the box is 80 + 14 = 94 wide and 15 + 14 = 29 high, and starts at y =
    // 300 - 29 - 6 = 265.
    const std::vector<Case> cases = {
        {"roomy window", Rect(100, 100, 300, 200), Rect(106, 265, 94, 29)},
        {"low window: at the bottom, reaching past the top", Rect(0, 0, 300, 20), Rect(6, 6, 94, 29)},
        {"window narrower than the text", Rect(0, 0, 50, 100), Rect(6, 65, 38, 29)},
        {"window narrower than 12 points", Rect(0, 0, 10, 100), Rect(6, 65, 0, 29)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowSelectionOverlayView::labelBox(c.window, text), c.expected) << c.name;
}

TEST(WindowSelectionOverlayView, HighlightFollowsTheFrontWindowAndRedrawsOnlyOnChange) {
    auto view = makeView({kFront, kBack});
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Paints caused by showing the view must be over before the counter is installed, or they
    // would be added to the first step.
    zentrope::testing::spinEventLoop();
    PaintCounter counter;
    view->installEventFilter(&counter);

    struct Step {
        Point point;
        std::optional<WindowSelection> highlighted;
        int paints;
    };
    // Paint counts are running totals, so a step that repeats the previous number expects no
    // repaint.
    const std::vector<Step> steps = {
        {{120, 120}, kFront, 1}, // the overlap: the earlier window wins
        {{60, 60}, kFront, 1},   // same window: no redraw
        {{200, 200}, kBack, 2},
        {{350, 20}, std::nullopt, 3},
        {{360, 30}, std::nullopt, 3},
    };
    for (const Step& step : steps) {
        view->updateHighlightedWindow(step.point);
        // A call to update() only schedules a paint; the event loop has to turn before it can be
        // counted.
        zentrope::testing::spinEventLoop();
        EXPECT_EQ(view->highlightedWindow(), step.highlighted) << step.point.x << "," << step.point.y;
        EXPECT_EQ(counter.paints, step.paints) << step.point.x << "," << step.point.y;
    }
}

TEST(WindowSelectionOverlayView, HighlightIsCutOutWhereItMeetsTheOverlayAndLabelled) {
    auto view = makeView({kOverhanging});
    // The visible part runs from 300 to 400 across and 200 to 300 up, and the point lies inside
    // it.
    view->updateHighlightedWindow({350, 250});
    const QImage image = rendered(*view);
    EXPECT_EQ(pixel(image, 350, 230).alpha(), 0);
    EXPECT_GT(pixel(image, 301, 230).blue(), 200); // outlined inside the visible part
    EXPECT_EQ(pixel(image, 250, 230).alpha(), kDimAlpha);
    // The label's box in the top-left corner of the visible part.
    const QColor label = pixel(image, 320, 267);
    // Black at 0.82 opacity over the cleared cut-out gives an alpha near 209.
    EXPECT_GT(label.alpha(), 190);
    EXPECT_LT(label.red(), 40);
}

TEST(WindowSelectionOverlayView, WithoutAWindowTheHintShowsInTheMiddle) {
    auto view = makeView({kFront});
    const QImage image = rendered(*view);
    int bright = 0;
    // Scans a band 20 points high around the middle at y = 150 and counts bright pixels, since
    // their exact places depend on the font.
    for (int y = 140; y < 160; ++y)
        for (int x = 50; x < 350; ++x) bright += pixel(image, x, y).red() > 200 ? 1 : 0;
    EXPECT_GT(bright, 20);
    EXPECT_EQ(pixel(image, 10, 10).alpha(), kDimAlpha);
}

TEST(WindowSelectionOverlayView, AClickReportsItsWindowOnceAndAClickOnNothingCancels) {
    auto view = makeView({kFront});
    int selections = 0;
    int cancels = 0;
    view->onSelection = [&](const WindowSelection& window) {
        EXPECT_EQ(window, kFront);
        ++selections;
    };
    view->onCancel = [&] { ++cancels; };

    // A double click brings repeated presses and releases, and QWidget passes the double-click
    // event on to mousePressEvent, so several reports are attempted for one expected call.
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, at(70, 70));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, at(70, 70));
    EXPECT_EQ(selections, 1);
    EXPECT_TRUE(view->didCompleteSelection());

    QTest::mousePress(view.get(), Qt::LeftButton, {}, at(300, 250));
    // The press alone must not cancel; that waits for the release.
    EXPECT_EQ(cancels, 0);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, at(300, 250));
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(selections, 1);
}

TEST(WindowSelectionOverlayView, CameraCursorIsAShadowedSymbolAroundItsCentre) {
    const QCursor& cursor = SelectionCursor::camera();
    const QPixmap pixmap = cursor.pixmap();
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(32, 32));
    EXPECT_EQ(cursor.hotSpot(), QPoint(16, 16));
    const QImage image = pixmap.toImage();
    int white = 0;
    int shadow = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // White pixels must be nearly opaque, while shadow pixels need only be dark and
            // slightly visible, because a shadow may be translucent.
            white += c.alpha() > 200 && c.red() > 200 ? 1 : 0;
            shadow += c.alpha() > 30 && c.red() < 60 ? 1 : 0;
        }
    EXPECT_GT(white, 20);
    EXPECT_GT(shadow, 20);
    EXPECT_LT(image.pixelColor(0, 0).alpha(), 30); // a symbol, not a filled square
}
