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
        platform::GlobalKeyMonitor::setFactory([this] {
            auto monitor = std::make_unique<FakeGlobalKeyMonitor>();
            monitors.push_back(monitor.get());
            return monitor;
        });
        panel = std::make_unique<ScrollingCaptureProgressPanel>();
        panel->onStop = [this] { ++stops; };
    }
    void TearDown() override {
        panel.reset();
        testing::spinEventLoop(); // monitors removed during the test go at the next turn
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
    EXPECT_EQ(field.keys, 1);
}

TEST_F(ScrollingCaptureProgressPanelTest, EscSentElsewhereStops) {
    panel->show();
    ASSERT_EQ(runningMonitors(), 1);
    monitors.back()->press(36); // Return
    EXPECT_EQ(stops, 0);
    ASSERT_NE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    monitors.back()->press(xEscape);
    EXPECT_EQ(stops, 1);
}

TEST_F(ScrollingCaptureProgressPanelTest, ShowingTwiceWatchesOnce) {
    panel->show();
    panel->show();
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

TEST_F(ScrollingCaptureProgressPanelTest, EscThatClosesThePanelFromItsMonitor) {
    panel->onStop = [this] {
        ++stops;
        panel->close();
    };
    panel->show();
    Field field;
    field.show();
    QTest::keyClick(&field, Qt::Key_Escape);
    monitors.back()->press(xEscape);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(runningMonitors(), 0);
}

} // namespace
} // namespace zentrope
