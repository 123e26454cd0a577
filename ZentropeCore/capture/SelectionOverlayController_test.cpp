/*
 * Drives the controller with synthetic mouse and key events on two fake displays and checks what
 * the completions receive and which overlays remain. The fixture sets the displays before each
 * test, starts selections through helpers that count the completion calls, and translates global
 * points into widget positions. The counts matter as much as the values: a selection that answered
 * none looks like one that has not answered, and a second answer would otherwise go unnoticed.
 * Windows closed by the controller stay alive until deferred deletions are run, which some tests
 * rely on.
 */
#include "SelectionOverlayController.h"

#include "FakeScreenGrabber.h"
#include "QtScreens.h"
#include "SelectionOverlayView.h"
#include "SelectionOverlayWindow.h"
#include "TestSupport.h"
#include "WindowSelectionOverlayView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace zentrope;

namespace {

// Two displays of different sizes, the second to the right and raised, so that a mix-up of
// the displays, of x and y or of top and bottom shows.
const Rect kMain(0, 0, 800, 600);
const Rect kSecond(800, 100, 600, 400);
// The two frames overlap from (150, 120) to (300, 250), so a point such as (160, 130) lies in both
// and the list order decides which window wins.
const WindowSelection kEditor{7, Rect(100, 100, 200, 150), "notes.txt", "Editor"};
const WindowSelection kBrowser{9, Rect(150, 120, 300, 300), "Docs", "Browser"};

// The widget position of a global point on a view that covers `frame`.
QPoint at(const Rect& frame, Point global) {
    // Global y grows upwards and widget y downwards, so y is measured from the top of the frame.
    // On kMain the global point (900, 250) becomes (900, 350), which is beyond the view's right
    // edge.
    return QPoint(int(global.x - frame.minX()), int(frame.maxY() - global.y));
}

class SelectionOverlayControllerTest : public ::testing::Test {
protected:
    void SetUp() override { useScreens({kMain, kSecond}, Point{100, 100}); }
    // The order matters: the controller hides its windows and schedules their deletion, the
    // deletions are then run by hand because no event loop does it, and only after that are the
    // fake displays taken away.
    void TearDown() override {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::Screens::setCurrent(nullptr);
    }

    // Displays are read when a selection begins, so a change made here affects the next selection,
    // not an open one.
    void useScreens(const std::vector<Rect>& frames, std::optional<Point> pointer) {
        std::vector<platform::ScreenInfo> screens;
        std::uint32_t id = 1;
        for (const Rect& frame : frames) screens.push_back(platform::FakeScreens::display(id++, frame, 1, 600));
        platform::Screens::setCurrent(std::make_shared<platform::FakeScreens>(screens, pointer));
    }

    void beginArea(std::vector<WindowSelection> windows = {}) {
        controller->begin(std::move(windows), [this](std::optional<Rect> rect) {
            ++areaCalls;
            area = rect;
        });
    }
    void beginWindow(std::vector<WindowSelection> windows) {
        controller->beginWindowSelection(std::move(windows), [this](std::optional<WindowSelection> window) {
            ++windowCalls;
            chosen = std::move(window);
        });
    }

    // at() throws when the overlay does not exist, so a closed selection fails the test instead of
    // reading past the list.
    SelectionOverlayView* view(std::size_t index) const { return controller->areaViews().at(index); }
    // Drags on the main display's overlay from one global point to another.
    void drag(Point from, Point to) {
        QTest::mousePress(view(0), Qt::LeftButton, {}, at(kMain, from));
        // Once the selection has closed there is no view left to look up for the move and the
        // release.
        if (!controller->isOpen()) return;
        QTest::mouseMove(view(0), at(kMain, to));
        QTest::mouseRelease(view(0), Qt::LeftButton, {}, at(kMain, to));
    }
    static void hover(QWidget* widget, QPoint position) {
        // Sent directly and with no button held, so the move reaches the controller's filter even
        // when the view has mouse tracking off.
        QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(widget, &move);
    }
    void expectClosed() const {
        // The windows may still await deletion here; what counts is that the controller has let go
        // of them and that the keyboard is free again.
        EXPECT_FALSE(controller->isOpen());
        EXPECT_TRUE(controller->overlayWindows().empty());
        EXPECT_TRUE(controller->areaViews().empty());
        EXPECT_EQ(controller->window(), nullptr);
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    }

    std::unique_ptr<SelectionOverlayController> controller = std::make_unique<SelectionOverlayController>();
    int areaCalls = 0;
    std::optional<Rect> area;
    int windowCalls = 0;
    std::optional<WindowSelection> chosen;
};

} // namespace

TEST_F(SelectionOverlayControllerTest, AreaGesturesGiveTheirResultOnce) {
    struct Case {
        const char* name;
        std::vector<WindowSelection> clickable;
        Point from;
        Point to;
        std::optional<Rect> expected;
    };
    // The cases sit around two limits. A gesture is a click only if both sides are under 4, so 3
    // by 3 on kEditor picks the window while 3 by 10 stays a drag. An area needs both sides to be
    // at least 2, so 3 by 3 on the desktop is kept and 1 by 50 gives none.
    const std::vector<Case> cases = {
        {"click on a clickable window", {kEditor}, {150, 150}, {150, 150}, kEditor.frame},
        {"click on the desktop", {kEditor}, {500, 500}, {500, 500}, std::nullopt},
        {"small drag on the desktop", {kEditor}, {500, 400}, {503, 403}, Rect(500, 400, 3, 3)},
        {"small drag on a window picks it", {kEditor}, {150, 150}, {153, 153}, kEditor.frame},
        {"one side over 4 keeps the drag", {kEditor}, {150, 150}, {153, 160}, Rect(150, 150, 3, 10)},
        {"too thin", {}, {500, 400}, {501, 450}, std::nullopt},
        {"drag up and left", {}, {110, 70}, {10, 20}, Rect(10, 20, 100, 50)},
        {"front window of two wins", {kBrowser, kEditor}, {160, 130}, {160, 130}, kBrowser.frame},
    };
    for (const Case& c : cases) {
        areaCalls = 0;
        area.reset();
        // All cases run on one controller, which also shows that it can be used again after each
        // kind of ending.
        beginArea(c.clickable);
        ASSERT_EQ(controller->overlayWindows().size(), 2u) << c.name;
        drag(c.from, c.to);
        EXPECT_EQ(areaCalls, 1) << c.name;
        EXPECT_EQ(area, c.expected) << c.name;
        expectClosed();
    }
}

TEST_F(SelectionOverlayControllerTest, DragAcrossDisplaysShowsOnBothAndReadsOutUnderThePointer) {
    beginArea();
    ASSERT_EQ(controller->overlayWindows().size(), 2u);
    EXPECT_EQ(controller->overlayWindows()[1]->frame(), kSecond);
    QTest::mousePress(view(0), Qt::LeftButton, {}, at(kMain, {700, 300}));
    EXPECT_TRUE(view(0)->showsGeometryReadout());
    // The press's overlay keeps getting the pointer, wherever it goes.
    QTest::mouseMove(view(0), at(kMain, {900, 250}));
    // From (700, 300) to (900, 250) the smaller coordinates are (700, 250) and the sides 200 and
    // 50. The view keeps the whole rectangle, although its display ends at 800.
    EXPECT_EQ(view(0)->selection(), Rect(700, 250, 200, 50));
    // The same rectangle relative to the second display's origin (800, 100), which makes x
    // negative.
    EXPECT_EQ(view(1)->selection(), Rect(-100, 150, 200, 50));
    EXPECT_EQ(view(1)->cursorPoint(), (Point{100, 150}));
    EXPECT_FALSE(view(0)->showsGeometryReadout());
    EXPECT_TRUE(view(1)->showsGeometryReadout());
    QTest::mouseRelease(view(0), Qt::LeftButton, {}, at(kMain, {900, 250}));
    EXPECT_EQ(area, Rect(700, 250, 200, 50));
    expectClosed();
}

TEST_F(SelectionOverlayControllerTest, TheOverlayUnderThePointerTakesTheKeys) {
    // The point (1000, 300) lies only in kSecond, so the second overlay should hold the keyboard.
    useScreens({kMain, kSecond}, Point{1000, 300});
    beginArea();
    EXPECT_EQ(QWidget::keyboardGrabber(), controller->overlayWindows()[1]);
    controller->cancel();
    // With no known pointer position the choice falls back to the first overlay.
    useScreens({kMain, kSecond}, std::nullopt);
    beginArea();
    EXPECT_EQ(QWidget::keyboardGrabber(), controller->overlayWindows()[0]);
}

TEST_F(SelectionOverlayControllerTest, EscapeCancelsEitherSelection) {
    beginArea({kEditor});
    QTest::keyClick(controller->overlayWindows()[0], Qt::Key_Escape);
    EXPECT_EQ(areaCalls, 1);
    EXPECT_EQ(area, std::nullopt);
    expectClosed();

    beginWindow({kEditor});
    ASSERT_NE(controller->window(), nullptr);
    QTest::keyClick(controller->window(), Qt::Key_Escape);
    EXPECT_EQ(windowCalls, 1);
    EXPECT_EQ(chosen, std::nullopt);
    expectClosed();
}

TEST_F(SelectionOverlayControllerTest, HoverFramesFollowThePointerOnlyWithClickableWindows) {
    beginArea();
    EXPECT_FALSE(view(0)->hasMouseTracking());
    // The point is inside kEditor's frame, but no windows were offered, so the move must leave no
    // hover frame.
    hover(view(0), at(kMain, {150, 150}));
    EXPECT_EQ(view(0)->hoverWindowFrame(), std::nullopt);
    controller->cancel();

    beginArea({kEditor});
    EXPECT_TRUE(view(0)->hasMouseTracking());
    hover(view(0), at(kMain, {150, 150}));
    EXPECT_EQ(view(0)->hoverWindowFrame(), kEditor.frame);
    EXPECT_EQ(view(1)->hoverWindowFrame(), kEditor.frame); // each view clips it to itself
    // The point (600, 500) is outside kEditor, which has to clear the frame set by the previous
    // move.
    hover(view(0), at(kMain, {600, 500}));
    EXPECT_EQ(view(0)->hoverWindowFrame(), std::nullopt);
    EXPECT_TRUE(controller->isOpen());
}

TEST_F(SelectionOverlayControllerTest, WindowSelectionPicksTheFrontWindowClicked) {
    beginWindow({kBrowser, kEditor});
    ASSERT_NE(controller->window(), nullptr);
    // The bounding rectangle of both displays, including the strips above and below the second
    // one.
    EXPECT_EQ(controller->window()->frame(), Rect(0, 0, 1400, 600));
    // Kept in a local because the controller forgets its window at the press, while the view
    // itself lives on for the release sent below.
    auto* overlay = controller->window()->contentView();
    QTest::mousePress(overlay, Qt::LeftButton, {}, at(Rect(0, 0, 1400, 600), {160, 130}));
    EXPECT_EQ(windowCalls, 1);
    EXPECT_EQ(chosen, kBrowser);
    expectClosed();
    // The release that follows reaches the closing overlay and reports nothing more.
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, at(Rect(0, 0, 1400, 600), {160, 130}));
    EXPECT_EQ(windowCalls, 1);
}

TEST_F(SelectionOverlayControllerTest, WindowSelectionPressAndReleaseOnNothingCancels) {
    beginWindow({kEditor});
    auto* overlay = controller->window()->contentView();
    const QPoint desktop = at(Rect(0, 0, 1400, 600), {1000, 500});
    QTest::mousePress(overlay, Qt::LeftButton, {}, desktop);
    // The press hits no window, so the filter lets it through to the view and the selection stays
    // open until the release.
    EXPECT_TRUE(controller->isOpen());
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, desktop);
    EXPECT_EQ(windowCalls, 1);
    EXPECT_EQ(chosen, std::nullopt);
    expectClosed();
}

TEST_F(SelectionOverlayControllerTest, EmptyWindowListAnswersAtOnceWithoutAnOverlay) {
    beginWindow({});
    EXPECT_EQ(windowCalls, 1);
    EXPECT_EQ(chosen, std::nullopt);
    expectClosed();
}

TEST_F(SelectionOverlayControllerTest, ANewSelectionCancelsTheOpenOne) {
    beginArea();
    // Starting the window selection has to answer the area selection first, with none, and remove
    // its two overlays.
    beginWindow({kEditor});
    EXPECT_EQ(areaCalls, 1);
    EXPECT_EQ(area, std::nullopt);
    EXPECT_TRUE(controller->overlayWindows().empty());
    ASSERT_NE(controller->window(), nullptr);
    // Closing the old overlays must not hide the new one.
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(windowCalls, 0);

    // The same in the other direction: the open window selection is answered and replaced by two
    // area overlays.
    beginArea();
    EXPECT_EQ(windowCalls, 1);
    EXPECT_EQ(controller->window(), nullptr);
    EXPECT_EQ(controller->overlayWindows().size(), 2u);
}

TEST_F(SelectionOverlayControllerTest, NoUsableDisplayCancelsAtOnce) {
    // Two ways to have no usable display: an empty list, and displays whose frames are empty and
    // are therefore filtered out.
    for (const auto& frames : {std::vector<Rect>{}, std::vector<Rect>{Rect(0, 0, 0, 600), Rect::null()}}) {
        useScreens(frames, std::nullopt);
        areaCalls = 0;
        beginArea();
        EXPECT_EQ(areaCalls, 1);
        EXPECT_EQ(area, std::nullopt);
        expectClosed();
    }
    // The window selection checks only for an empty display list, so that is the case tried here.
    useScreens({}, std::nullopt);
    beginWindow({kEditor});
    EXPECT_EQ(windowCalls, 1);
    expectClosed();
}

TEST_F(SelectionOverlayControllerTest, CancelEndsAnOpenSelectionOnly) {
    controller->cancel();
    EXPECT_EQ(areaCalls, 0);
    beginArea();
    controller->cancel();
    // The second call finds no stored completion and must not answer again.
    controller->cancel();
    EXPECT_EQ(areaCalls, 1);
    expectClosed();
}

TEST_F(SelectionOverlayControllerTest, ReleasingTheControllerClosesItsOverlaysSilently) {
    beginArea({kEditor});
    // QPointers become null on deletion, so the test can tell a hidden window from a deleted one.
    const QPointer<SelectionOverlayWindow> overlay = controller->overlayWindows()[0];
    const QPointer<SelectionOverlayView> content = view(0);
    controller.reset();
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    // Callbacks left behind do nothing once the controller is gone.
    content->onCancel();
    overlay->onEscape();
    // Runs the deletions the controller scheduled; until then the overlay was hidden but still
    // there, which is what let its callbacks be called above.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay.isNull());
    EXPECT_EQ(areaCalls, 0);
}

TEST_F(SelectionOverlayControllerTest, OverlayFramesKeepOnlyUsableRectangles) {
    EXPECT_EQ(SelectionOverlayController::overlayFrames({kMain, Rect::null(), Rect(5, 5, 0, 3), kSecond}),
              (std::vector<Rect>{kMain, kSecond}));
}

// Where translucent windows show black, each overlay holds a still of what it covers, taken as
// the selection begins; where they show through, nothing is grabbed.
TEST_F(SelectionOverlayControllerTest, WithoutTranslucencyTheOverlaysHoldAStillOfWhatTheyCover) {
    QImage desktop(1400, 600, QImage::Format_RGB32);
    desktop.fill(QColor(40, 90, 200));
    // The second display's area in another colour, so that swapped stills would show. Global y
    // from 100 to 500 becomes rows 100 to 499 counted from the top of a picture 600 high.
    for (int y = 100; y < 500; ++y)
        for (int x = 800; x < 1400; ++x) desktop.setPixelColor(x, y, QColor(30, 180, 60));
    auto grabber = std::make_shared<platform::FakeScreenGrabber>(desktop);
    grabber->showsTranslucency = false;
    // Replaces the fixture's controller with one that takes its stills from the fake grabber.
    controller = std::make_unique<SelectionOverlayController>(grabber);

    beginArea();
    ASSERT_EQ(controller->areaViews().size(), 2u);
    EXPECT_EQ(view(0)->backdrop(), desktop.copy(0, 0, 800, 600));
    EXPECT_EQ(view(1)->backdrop(), desktop.copy(800, 100, 600, 400));
    // Both displays are taken in a single grab, so their stills belong to the same moment.
    EXPECT_EQ(grabber->grabs(), 1);
    controller->cancel();

    beginWindow({kEditor});
    ASSERT_NE(controller->window(), nullptr);
    const auto* windowView = dynamic_cast<WindowSelectionOverlayView*>(controller->window()->contentView());
    ASSERT_NE(windowView, nullptr);
    // The window selection has one overlay, so its still is the whole bounding rectangle instead
    // of one per display.
    EXPECT_EQ(windowView->backdrop(), desktop.copy(0, 0, 1400, 600));
    controller->cancel();

    grabber->showsTranslucency = true;
    beginArea();
    EXPECT_TRUE(view(0)->backdrop().isNull());
    // One grab for the first area and one for the window selection; the third selection has added
    // none.
    EXPECT_EQ(grabber->grabs(), 2);
}
