/*
 * Runs the input methods and both global monitors against a real X server, with a Qt widget as the
 * receiver. The fixture shows the widget and waits until it is exposed; each test then posts input
 * and spins the event loop until the widget or a monitor has recorded it. Some tests also start
 * the programs xmessage, xdotool and true.
 */
#include "X11GlobalButtonMonitor.h"
#include "X11GlobalKeyMonitor.h"
#include "X11Input.h"

#include "TestSupport.h"

#include <QKeyEvent>
#include <QProcess>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>

namespace zentrope::platform {
namespace {

using zentrope::testing::waitUntil;

// A window at a known place that counts the wheel clicks and motions it receives.
class Target : public QWidget {
public:
    Target() {
        setWindowTitle(QStringLiteral("input target"));
        // Without tracking, Qt reports motion only while a button is held, and the posted motion
        // would go unseen.
        setMouseTracking(true);
        setGeometry(200, 150, 300, 200);
        show();
    }
    int wheelDown = 0;
    int wheelUp = 0;
    // Both points start at (-1, -1), outside the widget, so a match proves that an event came.
    QPoint lastPress{-1, -1};
    QPoint lastMotion{-1, -1};
    // Every key press with the modifiers held: the paste key must come with exactly Ctrl.
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Presses of Ctrl and Shift themselves are left out, so one chord should add exactly one
        // entry.
        if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift) keys.emplace_back(event->key(), event->modifiers());
    }
    // Qt gives a negative vertical delta for scrolling down, so button 5 counts as down and button
    // 4 as up.
    void wheelEvent(QWheelEvent* event) override {
        (event->angleDelta().y() < 0 ? wheelDown : wheelUp) += 1;
    }
    void mouseMoveEvent(QMouseEvent* event) override { lastMotion = event->globalPosition().toPoint(); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) lastPress = event->globalPosition().toPoint();
    }
};

class X11InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Being visible is not enough: the window must be exposed on the server before input can
        // reach it.
        ASSERT_TRUE(waitUntil([&] { return target.isVisible() && target.windowHandle()->isExposed(); }));
        testing::spinEventLoop(std::chrono::milliseconds(200));
    }
    // Turns a point in the widget into the screen coordinates that the input methods take and the
    // events report.
    QPoint inside(int x, int y) const { return target.mapToGlobal(QPoint(x, y)); }

    X11Input input;
    Target target;
};

// Keys go to the window with the keyboard focus, so the widget must be active before the first
// chord.
TEST_F(X11InputTest, EachPasteKeyIsOneChordWithExactlyItsModifiers) {
    ASSERT_TRUE(input.activateApplication(getpid()));
    target.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return target.isActiveWindow(); }));
    ASSERT_TRUE(input.canPostKeys());
    struct Case {
        PasteKey key;
        Qt::Key qtKey;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{PasteKey::controlV, Qt::Key_V, Qt::ControlModifier},
                          {PasteKey::controlShiftV, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier},
                          {PasteKey::shiftInsert, Qt::Key_Insert, Qt::ShiftModifier}};
    for (const Case& c : cases) {
        target.keys.clear();
        ASSERT_TRUE(input.postPasteKey(c.key));
        ASSERT_TRUE(waitUntil([&] { return !target.keys.empty(); }));
        // The extra wait gives a surplus key press time to arrive, which the size check would then
        // catch.
        testing::spinEventLoop(std::chrono::milliseconds(200));
        ASSERT_EQ(target.keys.size(), 1u) << int(c.key);
        EXPECT_EQ(target.keys[0].first, c.qtKey);
        EXPECT_EQ(target.keys[0].second, c.modifiers);
    }
}

// The position is read back from the server at once, with no wait, because a successful warp has
// already been handled there.
TEST_F(X11InputTest, WarpMovesThePointer) {
    ASSERT_TRUE(input.warpPointer(QPoint(123, 77)));
    EXPECT_EQ(input.pointerLocation(), QPoint(123, 77));
}

TEST_F(X11InputTest, WheelClicksReachTheWindowUnderThePointer) {
    ASSERT_TRUE(input.postPointerMotion(inside(40, 30)));
    // The pointer must be inside the widget before the wheel turns, since wheel clicks go to the
    // window under it.
    EXPECT_TRUE(waitUntil([&] { return target.lastMotion == inside(40, 30); }));
    ASSERT_TRUE(input.postWheelClicks(-3));
    ASSERT_TRUE(input.postWheelClicks(2));
    // Both counters must match exactly: -3 gives three clicks down and 2 gives two up.
    EXPECT_TRUE(waitUntil([&] { return target.wheelDown == 3 && target.wheelUp == 2; }))
        << target.wheelDown << " " << target.wheelUp;
}

TEST_F(X11InputTest, ActivatesAnApplicationByItsProcess) {
    // Another client's new window takes the focus first.
    QProcess other;
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+300+200"), QStringLiteral("other")});
    // The other window must have taken the focus first, or the activation below would prove
    // nothing.
    ASSERT_TRUE(waitUntil([&] { return !input.isApplicationActive(getpid()); }));
    ASSERT_TRUE(input.activateApplication(getpid()));
    EXPECT_TRUE(waitUntil([&] { return input.isApplicationActive(getpid()); }));
    EXPECT_FALSE(input.isApplicationActive(getpid() + 100000));
    // No window is expected to belong to process 0, so there is nothing to activate.
    EXPECT_FALSE(input.activateApplication(0));
    other.kill();
    other.waitForFinished();
}

TEST_F(X11InputTest, KnowsWhichProcessesRun) {
    QProcess finished;
    finished.start(QStringLiteral("true"));
    // Waiting also reaps the child. Until then it would remain a zombie, which signal 0 still
    // finds.
    ASSERT_TRUE(finished.waitForFinished());
    EXPECT_TRUE(input.isProcessRunning(getpid()));
    EXPECT_FALSE(input.isProcessRunning(finished.processId()));
    EXPECT_FALSE(input.isProcessRunning(0));
}

TEST_F(X11InputTest, GlobalMonitorSeesKeysSentToAnyWindow) {
    X11GlobalKeyMonitor monitor;
    std::vector<std::uint32_t> keys;
    ASSERT_TRUE(monitor.start([&](std::uint32_t key) { keys.push_back(key); }));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}), 0);
    // 9 is the evdev key code of Escape. It may stand anywhere in the list, so other key presses
    // do not disturb the test.
    EXPECT_TRUE(waitUntil([&] { return std::find(keys.begin(), keys.end(), 9u) != keys.end(); }));
    monitor.stop();
    // Emptied after the stop, so anything found later must have been reported by a stopped
    // monitor.
    keys.clear();
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}), 0);
    testing::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_TRUE(keys.empty());
}

TEST_F(X11InputTest, ClicksAndPutsThePointerBack) {
    // Gives the pointer a known place outside the widget to return to.
    ASSERT_TRUE(input.warpPointer(QPoint(20, 20)));
    X11GlobalButtonMonitor monitor;
    std::vector<std::uint32_t> buttons;
    ASSERT_TRUE(monitor.start([&](std::uint32_t button) { buttons.push_back(button); }));
    ASSERT_TRUE(input.click(inside(60, 50)));
    EXPECT_TRUE(waitUntil([&] { return target.lastPress == inside(60, 50); }));
    EXPECT_EQ(input.pointerLocation(), QPoint(20, 20));
    // Only the press is reported, so a full click leaves a single 1.
    EXPECT_TRUE(waitUntil([&] { return buttons == std::vector<std::uint32_t>{1}; }));
    // Wheel clicks are no presses.
    ASSERT_TRUE(input.postWheelClicks(-1));
    // Nothing is expected to arrive, so the test can only wait a while and then look at the count.
    testing::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_EQ(buttons.size(), 1u);
}

} // namespace
} // namespace zentrope::platform
