/*
 * Checks the panel's two ways of hearing Esc, its visibility and its placement. The fixture
 * replaces the global monitor with a fake, whose press() stands for keys sent to other
 * applications, while QTest key clicks on a Field stand for keys sent to this one. Stops are
 * counted through onStop. Placement is tested apart from the fixture, on plain rectangles, as it
 * needs no window.
 */
#include "ScrollingCaptureProgressPanel.h"

#include "FakeGlobalKeyMonitor.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using platform::FakeGlobalKeyMonitor;

// Has to equal what MacKeys::xKeycode gives for the panel's Esc key, as the panel compares the
// two.
constexpr std::uint32_t xEscape = 9;

// Another window of this application, which counts the keys it receives.
class Field : public QLineEdit {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++keys;
        QLineEdit::keyPressEvent(event);
    }
};

class ScrollingCaptureProgressPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any show(), because that is when the panel makes its monitor.
        platform::GlobalKeyMonitor::setFactory([this] {
            auto monitor = std::make_unique<FakeGlobalKeyMonitor>();
            // The panel owns the monitor. Once removed it lives only until the event loop turns,
            // so these pointers may be read after a removal only within the same turn.
            monitors.push_back(monitor.get());
            return monitor;
        });
        panel = std::make_unique<ScrollingCaptureProgressPanel>();
        panel->onStop = [this] { ++stops; };
    }
    void TearDown() override {
        // The panel goes first, so that its monitors are queued for deletion before the loop is
        // spun.
        panel.reset();
        testing::spinEventLoop(); // monitors removed during the test go at the next turn
        // The factory captures this fixture and must not outlive it.
        platform::GlobalKeyMonitor::setFactory(nullptr);
    }
    int runningMonitors() const {
        return int(std::count_if(monitors.begin(), monitors.end(), [](auto* m) { return m->isRunning(); }));
    }

    std::vector<FakeGlobalKeyMonitor*> monitors;
    std::unique_ptr<ScrollingCaptureProgressPanel> panel;
    int stops = 0;
};

TEST_F(ScrollingCaptureProgressPanelTest, EscSentToThisApplicationStopsAndGoesNoFurther) {
    panel->show();
    Field field;
    field.show();
    QTest::keyClick(&field, Qt::Key_A);
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(field.keys, 1);
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_EQ(stops, 1);
    // Still 1, from the A key: the filter ended the Esc press before the field received it.
    EXPECT_EQ(field.keys, 1);
}

TEST_F(ScrollingCaptureProgressPanelTest, EscSentElsewhereStops) {
    panel->show();
    ASSERT_EQ(runningMonitors(), 1);
    monitors.back()->press(36); // Return
    EXPECT_EQ(stops, 0);
    // A precondition: while this application is active the panel leaves Esc to the local monitor,
    // and the press below would count nothing.
    ASSERT_NE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    monitors.back()->press(xEscape);
    EXPECT_EQ(stops, 1);
}

TEST_F(ScrollingCaptureProgressPanelTest, ShowingTwiceWatchesOnce) {
    panel->show();
    panel->show();
    // Two monitors were made by now, but the second show() stopped the first.
    EXPECT_EQ(runningMonitors(), 1);
    Field field;
    field.show();
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_EQ(stops, 1);
}

TEST_F(ScrollingCaptureProgressPanelTest, AfterCloseEscDoesNothing) {
    panel->show();
    panel->close();
    EXPECT_EQ(runningMonitors(), 0);
    EXPECT_FALSE(panel->window()->isVisible());
    Field field;
    field.show();
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_EQ(stops, 0);
    // With the filter removed, Esc reaches the field like any other key.
    EXPECT_EQ(field.keys, 1);
}

TEST_F(ScrollingCaptureProgressPanelTest, StopButtonAndVisibility) {
    panel->show();
    auto* button = panel->window()->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(stops, 1);
    panel->setCaptureInteractionVisible(false);
    EXPECT_FALSE(panel->window()->isVisible());
    panel->setCaptureInteractionVisible(true);
    EXPECT_TRUE(panel->window()->isVisible());

    // Without a stop callback, the button and Esc do nothing.
    panel->onStop = nullptr;
    button->click();
    Field field;
    field.show();
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_EQ(stops, 1);
}

// The callback removes both monitors while the local one is still handling the key, which works
// because their deletion waits for the next turn.
TEST_F(ScrollingCaptureProgressPanelTest, EscThatClosesThePanelFromItsMonitor) {
    panel->onStop = [this] {
        ++stops;
        panel->close();
    };
    panel->show();
    Field field;
    field.show();
    QTest::keyClick(&field, Qt::Key_Escape);
    // The stopped monitor still exists here, as the loop has not turned; its press must not add a
    // second stop.
    monitors.back()->press(xEscape);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(runningMonitors(), 0);
}

// Wheel events go where the pointer stands: the panel never stands there, nor over the window
// being scrolled where the screen leaves room beside it.
TEST(ScrollingCaptureProgressPanelPlacement, ClearOfThePointerAndTheWindowScrolled) {
    const QRect screen(0, 0, 1920, 1080);
    // The panel's 92 rows plus the 32 that placeClear() allows for a title bar before the window
    // is framed.
    const QSize size(330, 124);
    // Spans columns 610 to 1309 and rows 290 to 789, so a panel at row 932 lies wholly below it.
    const QRect centred(610, 290, 700, 500);
    // On this screen bottom centre is (794, 932) and top centre (794, 24). With the maximised
    // window each place covers 40920 pixels; the pointer rules out the bottom centre, and the top
    // centre wins the tie as next in order. In the last case (800, 400) just clears the pointer
    // but lies wholly over the window, so the uncovered bottom centre beats it.
    const struct {
        const char* name;
        QPoint pointer;
        std::vector<QRect> avoid;
        std::optional<QPoint> current;
        QPoint expected;
    } cases[] = {
        {"a window centred on the screen, the pointer at its centre", {960, 540}, {centred}, std::nullopt, {794, 932}},
        {"the pointer where the panel would go", {960, 1000}, {}, std::nullopt, {794, 24}},
        {"a window below the screen's middle", {960, 700}, {QRect(300, 500, 1300, 580)}, std::nullopt, {794, 24}},
        {"a maximised window: clear of the pointer at least", {960, 1000}, {screen}, std::nullopt, {794, 24}},
        {"where it stands when that is clear", {960, 540}, {centred}, QPoint(100, 100), {100, 100}},
        {"away from where it stands over the window", {960, 540}, {centred}, QPoint(800, 400), {794, 932}},
    };
    for (const auto& c : cases) {
        const QPoint place = ScrollingCaptureProgressPanel::placement(screen, size, c.pointer, c.avoid, c.current);
        EXPECT_EQ(place, c.expected) << c.name;
        // Checked apart from the expected point, so that a wrong expectation in the table cannot
        // hide a panel under the pointer.
        EXPECT_FALSE(QRect(place, size).contains(c.pointer)) << c.name;
    }
}

} // namespace
} // namespace zentrope
