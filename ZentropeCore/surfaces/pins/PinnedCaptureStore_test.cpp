#include "PinnedCaptureStore.h"

#include "FakeWindows.h"
#include "MemoryClipboard.h"
#include "PinHoverToolbar.h"
#include "PinnedCapturePanel.h"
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
    EXPECT_EQ(second->panel()->pos() - first->panel()->pos(), QPoint(24, 24));
    EXPECT_EQ(windows->floating.size(), 2u);
    EXPECT_TRUE(PinnedCapturePresentation::isPinWindow(first->panel()));
    EXPECT_FALSE(PinnedCapturePresentation::isPinWindow(nullptr));

    QTest::keyClick(first->panel(), Qt::Key_Escape);
    EXPECT_EQ(store->pins(), std::vector<PinnedCaptureWindowController*>{second});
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
    EXPECT_EQ(seen, (std::vector<double>{0.75, 0.5, 1.0}));
    pin->setOpacity(0.8);
    pin->cycleOpacity();
    EXPECT_EQ(pin->opacity(), 1.0);

    pin->setOpacity(0.75);
    EXPECT_TRUE(pin->hoverToolbar()->showsOpacityText());
    std::unique_ptr<QMenu> menu(pin->makeContextMenu());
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
    pin->clipboard = &clipboard;
    QTest::keyClick(pin->panel(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(clipboard.items().size(), 1u);
    EXPECT_EQ(clipboard.items()[0].types(), QStringList{QStringLiteral("image/png")});

    std::optional<ActiveCapture> opened;
    pin->openInEditor = [&](const ActiveCapture& capture) { opened = capture; };
    static_cast<QAbstractButton*>(pin->hoverToolbar()->view(PinHoverToolbar::Item::edit))->click();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->scale(), 1);
    EXPECT_EQ(opened->image(), pin->image());
    EXPECT_EQ(store->pins().size(), 1u);
}

TEST_F(PinnedCaptureStoreTest, resizingKeepsTheFirstAspectAndStopsAtTheMinimum) {
    PinnedCaptureWindowController* pin = store->open(whiteImage(200, 100), 1, nullptr);
    ASSERT_TRUE(pin);
    pin->panel()->resize(300, 100);
    EXPECT_EQ(pin->panel()->size(), QSize(300, 150));
    pin->panel()->resize(10, 10);
    EXPECT_GE(pin->panel()->width(), PinnedCapturePanel::minimumWidth);
    EXPECT_GE(pin->panel()->height(), PinnedCapturePanel::minimumHeight);
}

TEST_F(PinnedCaptureStoreTest, closeAllFromOnePinsMenuClosesEveryPin) {
    store->open(whiteImage(100, 100), 1, nullptr);
    PinnedCaptureWindowController* last = store->open(whiteImage(100, 100), 1, nullptr);
    std::unique_ptr<QMenu> menu(last->makeContextMenu());
    menu->actions().last()->trigger();
    EXPECT_TRUE(store->pins().empty());
}

} // namespace
} // namespace zentrope
