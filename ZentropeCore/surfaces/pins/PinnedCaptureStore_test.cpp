/*
 * Drives pins as a user would, with key presses, resizes, button clicks and menu actions, and
 * checks the store's list, the panel's size and what was copied or handed over. The fixture gives
 * each test its own store and a fake window system, so the shared store stays untouched. Windows
 * and animation settings are global, so they are set before a pin opens and put back afterwards.
 * One drawing test needs no store and runs outside the fixture.
 */
#include "PinnedCaptureStore.h"

#include "FakeWindows.h"
#include "MemoryClipboard.h"
#include "PinHoverToolbar.h"
#include "PinnedCapturePanel.h"
#include "PinnedCaptureView.h"
#include "PinnedCaptureWindowController.h"
#include "SurfaceAnimation.h"
#include "TestSupport.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTest>

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

ImageRef whiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    return makeImageRef(image);
}

class PinnedCaptureStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Windows::setCurrent(windows);
        SurfaceAnimation::setEnabled(false);
    }
    void TearDown() override {
        // Order matters: closing only schedules the controllers for deletion, the event loop then
        // deletes them with their panels, and only after that is the fake window system withdrawn.
        store->closeAll();
        testing::spinEventLoop();
        platform::Windows::setCurrent(nullptr);
        SurfaceAnimation::setEnabled(true);
    }
    std::shared_ptr<platform::FakeWindows> windows = std::make_shared<platform::FakeWindows>();
    std::shared_ptr<PinnedCaptureStore> store = std::make_shared<PinnedCaptureStore>();
};

TEST_F(PinnedCaptureStoreTest, pinsFloatAndCascadeAndClosingOneRemovesExactlyIt) {
    PinnedCaptureWindowController* first = store->open(whiteImage(200, 150), 1, nullptr);
    PinnedCaptureWindowController* second = store->open(whiteImage(200, 150), 1, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->panel()->size(), QSize(200, 150));
    EXPECT_EQ(first->panel()->windowTitle(), QStringLiteral("Pinned capture"));
    // The second pin opens with one already listed, which shifts it by one cascade step of 24 in
    // both directions.
    EXPECT_EQ(second->panel()->pos() - first->panel()->pos(), QPoint(24, 24));
    EXPECT_EQ(windows->floating.size(), 2u);
    EXPECT_TRUE(PinnedCapturePresentation::isPinWindow(first->panel()));
    EXPECT_FALSE(PinnedCapturePresentation::isPinWindow(nullptr));

    QTest::keyClick(first->panel(), Qt::Key_Escape);
    EXPECT_EQ(store->pins(), std::vector<PinnedCaptureWindowController*>{second});
    // The extra Shift checks that Ctrl+W is recognised with other modifiers held.
    QTest::keyClick(second->panel(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(store->pins().empty());
}

TEST_F(PinnedCaptureStoreTest, opacityCyclesThroughThreeLevelsAndTheMenuMarksOnlyTheExactOne) {
    PinnedCaptureWindowController* pin = store->open(whiteImage(300, 200), 1, nullptr);
    ASSERT_TRUE(pin);
    std::vector<double> seen;
    for (int step = 0; step < 3; ++step) {
        pin->cycleOpacity();
        seen.push_back(pin->opacity());
    }
    // A pin starts at 1.0, so three steps lead through the lower levels and back.
    EXPECT_EQ(seen, (std::vector<double>{0.75, 0.5, 1.0}));
    // 0.8 is 0.05 away from the nearest level, beyond the 0.01 tolerance, so the cycle starts over
    // at 1.0.
    pin->setOpacity(0.8);
    pin->cycleOpacity();
    EXPECT_EQ(pin->opacity(), 1.0);

    pin->setOpacity(0.75);
    EXPECT_TRUE(pin->hoverToolbar()->showsOpacityText());
    std::unique_ptr<QMenu> menu(pin->makeContextMenu());
    // Index 1 is the opacity submenu, which follows the copy action; its entries run 100, 75, 50
    // percent.
    QMenu* levels = menu->actions()[1]->menu();
    ASSERT_TRUE(levels);
    std::vector<bool> marks;
    for (QAction* level : levels->actions()) marks.push_back(level->isChecked());
    EXPECT_EQ(marks, (std::vector<bool>{false, true, false}));
}

TEST_F(PinnedCaptureStoreTest, ctrlCCopiesThePNGAloneAndEditHandsOverAtLeastScaleOne) {
    PinnedCaptureWindowController* pin = store->open(whiteImage(40, 30), 0.5, nullptr);
    ASSERT_TRUE(pin);
    platform::MemoryClipboard clipboard;
    // Can be swapped after opening because the copy handler reads the pointer at each copy.
    pin->clipboard = &clipboard;
    QTest::keyClick(pin->panel(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(clipboard.items().size(), 1u);
    EXPECT_EQ(clipboard.items()[0].types(), QStringList{QStringLiteral("image/png")});

    std::optional<ActiveCapture> opened;
    pin->openInEditor = [&](const ActiveCapture& capture) { opened = capture; };
    static_cast<QAbstractButton*>(pin->hoverToolbar()->view(PinHoverToolbar::Item::edit))->click();
    ASSERT_TRUE(opened);
    // The pin was opened at scale 0.5, which is raised to 1 on the way to the editor.
    EXPECT_EQ(opened->scale(), 1);
    EXPECT_EQ(opened->image(), pin->image());
    // Sending a pin to the editor leaves it open.
    EXPECT_EQ(store->pins().size(), 1u);
}

TEST_F(PinnedCaptureStoreTest, resizingKeepsTheFirstAspectAndStopsAtTheMinimum) {
    PinnedCaptureWindowController* pin = store->open(whiteImage(200, 100), 1, nullptr);
    ASSERT_TRUE(pin);
    EXPECT_EQ(windows->aspect, QSize(2000, 1000)) << "the window manager is asked to keep the aspect";
    // Only the width changes, by 100, so it leads: 300 / 2 gives a height of 150.
    pin->panel()->resize(300, 100);
    EXPECT_EQ(pin->panel()->size(), QSize(300, 150));
    // A top or bottom edge leads with the height; the width follows instead of the height
    // snapping back.
    pin->panel()->resize(300, 200);
    // From 300 × 150 only the height changed, so 200 × 2 gives the width.
    EXPECT_EQ(pin->panel()->size(), QSize(400, 200));
    // At aspect 2 a height of 60 needs a width of 120, so the minimum is wider than the general
    // 80.
    pin->panel()->resize(10, 10);
    EXPECT_EQ(pin->panel()->size(), QSize(120, 60));
}

// Thin captures open at their own size (all within 40 % of the test screen), whole and
// unstretched, and resize in their aspect.
TEST_F(PinnedCaptureStoreTest, thinCapturesOpenAtTheirSizeAndKeepTheirAspect) {
    struct Case { QSize pixels; QSize opened; QSize grown; };
    const Case cases[] = {
        {{200, 30}, {200, 30}, {400, 60}},
        {{30, 300}, {30, 300}, {60, 600}},
        {{300, 200}, {300, 200}, {450, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.pixels.width()).arg(c.pixels.height()).toStdString());
        PinnedCaptureWindowController* pin = store->open(whiteImage(c.pixels.width(), c.pixels.height()), 1, nullptr);
        ASSERT_TRUE(pin);
        EXPECT_EQ(pin->panel()->size(), c.opened);
        // A minimum above the opening size would make Qt enlarge the pin at once.
        EXPECT_LE(pin->panel()->minimumSize().width(), c.opened.width());
        EXPECT_LE(pin->panel()->minimumSize().height(), c.opened.height());
        // Only the width is dragged, and the height has to follow: 200 × 30 widened to 400 gives
        // 60, and 30 × 300 widened to 60 gives 600.
        pin->panel()->resize(c.grown.width(), c.opened.height());
        EXPECT_EQ(pin->panel()->size(), c.grown);
        pin->close();
    }
}

TEST(PinnedCaptureView, drawsTheCaptureFittedNeverStretched) {
    QImage image(200, 30, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::red);
    PinnedCaptureView view(makeImageRef(image));
    // The window has twice the image's height. Fitted and centred, the image covers y 15 to 45, so
    // y 30 is red while 5 and 55 lie outside it.
    view.resize(200, 60);
    const QImage drawn = view.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(100, 30), QColor(Qt::red));
    EXPECT_NE(drawn.pixelColor(100, 5), QColor(Qt::red)) << "stretched to the window's height";
    EXPECT_NE(drawn.pixelColor(100, 55), QColor(Qt::red));
}

TEST_F(PinnedCaptureStoreTest, closeAllFromOnePinsMenuClosesEveryPin) {
    store->open(whiteImage(100, 100), 1, nullptr);
    PinnedCaptureWindowController* last = store->open(whiteImage(100, 100), 1, nullptr);
    // The menu is a child of the panel. It goes at the end of this test, before TearDown runs the
    // event loop that deletes the panel.
    std::unique_ptr<QMenu> menu(last->makeContextMenu());
    menu->actions().last()->trigger();
    EXPECT_TRUE(store->pins().empty());
}

} // namespace
} // namespace zentrope
