#include "DesktopTools.h"
#include "TestSupport.h"
#include "ZentropeProcess.h"

#include <QDBusConnection>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <vector>

// Zentrope on a 1280 × 800 screen of its own (an X server, window manager and tray started for
// the test): its windows stay on the screen, and the Tiny Preview keeps the keyboard through
// its dialogs.

namespace {

using namespace zentrope::testing;
using namespace std::chrono_literals;

const QSize screenSize(1280, 800);

class SmallScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs a session bus";
        savedDisplay_ = qgetenv("DISPLAY");
        // The server says which display it took on the descriptor it is given.
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start("Xvfb", {"-displayfd", QString::number(pipe[1]), "-screen", "0",
                               QStringLiteral("%1x%2x24").arg(screenSize.width()).arg(screenSize.height()),
                               "-nolisten", "tcp"});
        ::close(pipe[1]);
        if (!server_.waitForStarted(5000)) {
            ::close(pipe[0]);
            GTEST_SKIP() << "Xvfb is not installed";
        }
        QByteArray number;
        char c = 0;
        while (::read(pipe[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(pipe[0]);
        ASSERT_FALSE(number.isEmpty());
        // Every program the test starts from here on (the window manager, the tray, Zentrope,
        // xdotool, xclip) meets the small screen.
        qputenv("DISPLAY", ":" + number);
        manager_.start("openbox", {});
        ASSERT_TRUE(manager_.waitForStarted(5000));
        spinEventLoop(500ms);
        ASSERT_EQ(displaySize(), screenSize);
        process_ = startZentrope(home_);
        ASSERT_TRUE(process_);
        ASSERT_TRUE(waitUntilAnswering());
    }
    void TearDown() override {
        for (QProcess* program : {process_.get(), &tray_, &manager_, &server_}) {
            if (!program || program->state() == QProcess::NotRunning) continue;
            program->kill();
            program->waitForFinished(10000);
        }
        if (!savedDisplay_.isEmpty()) qputenv("DISPLAY", savedDisplay_);
    }

    // Where the window's contents really are: xwininfo's absolute place (xdotool counts the
    // window manager's frame twice).
    static QRect placeOf(const QString& window) {
        QRect place;
        for (const QByteArray& line : run("xwininfo", {"-id", window}).split('\n')) {
            const QList<QByteArray> pair = line.split(':');
            if (pair.size() != 2) continue;
            const QByteArray name = pair[0].trimmed();
            const int value = pair[1].trimmed().toInt();
            if (name == "Absolute upper-left X") place.moveLeft(value);
            if (name == "Absolute upper-left Y") place.moveTop(value);
            if (name == "Width") place.setWidth(value);
            if (name == "Height") place.setHeight(value);
        }
        return place;
    }
    static void expectOnScreen(const QString& window, const char* what) {
        const QRect frame = placeOf(window);
        EXPECT_TRUE(QRect(QPoint(0, 0), screenSize).contains(frame)) << what << " at " << frame.x() << "," << frame.y()
                                                                     << " " << frame.width() << "x" << frame.height();
    }

    QTemporaryDir home_;
    QByteArray savedDisplay_;
    QProcess server_, manager_, tray_;
    std::unique_ptr<QProcess> process_;
};

TEST_F(SmallScreen, everyPreferencesPaneStaysOnTheScreen) {
    if (!startTray(tray_)) GTEST_SKIP() << "trayer is not installed";
    // The status menu's third item from the end is Preferences.
    ASSERT_TRUE(openTrayMenu(process_->processId()));
    xdotool({"key", "Up", "Up", "Up", "Return"});
    QString preferences;
    ASSERT_TRUE(waitUntil([&] { return !(preferences = visibleWindowNamed("Zentrope Preferences")).isEmpty(); }, 10s));
    xdotool({"windowactivate", "--sync", preferences});
    const auto shown = [&] { return QImage::fromData(run("import", {"-window", preferences, "png:-"}), "PNG"); };
    // The toolbar's tabs stand in its top 56 pixels; the pane below them.
    const auto tab = [](const QImage& window, int x) { return window.copy(x - 20, 4, 40, 48); };
    const auto pane = [](const QImage& window) { return window.copy(0, 60, window.width(), window.height() - 60); };
    QImage last;
    ASSERT_TRUE(waitUntil([&] {
        const QImage now = shown();
        const bool still = !now.isNull() && now == last;
        last = now;
        return still;
    }, 10s));
    expectOnScreen(preferences, "General");
    std::vector<QImage> panes{pane(last)};
    // The toolbar's tabs, from the left: General, Hotkeys, Workflows, Redaction, …
    for (const auto& [x, name] : {std::pair(172, "Workflows"), std::pair(250, "Redaction"), std::pair(100, "Hotkeys")}) {
        SCOPED_TRACE(name);
        const QImage before = last;
        clickInWindow(preferences, {x, 27});
        // Opened: its tab shows as chosen and the window shows a pane not seen before, and
        // stays so (the window takes the pane's height after the switch).
        const auto opened = [&] {
            const QImage now = shown();
            const bool settled = !now.isNull() && now == last;
            last = now;
            return settled && tab(now, x) != tab(before, x) &&
                   std::ranges::none_of(panes, [&](const QImage& seen) { return seen == pane(now); });
        };
        ASSERT_TRUE(waitUntil(opened, 10s)) << name << " did not open";
        panes.push_back(pane(last));
        expectOnScreen(preferences, name);
    }
}

// After the Save dialog the preview has the keyboard again: Ctrl+C copies without a click, and
// after a click on its header as well.
TEST_F(SmallScreen, thePreviewTakesTheKeyboardBackAfterItsSaveDialog) {
    run("xclip", {"-selection", "clipboard", "-i", "/etc/hostname"});
    dragArea(*process_);
    QString preview;
    ASSERT_TRUE(waitUntil([&] { return !(preview = windowNamed("Preview")).isEmpty(); }, 20s));
    spinEventLoop(300ms);
    expectOnScreen(preview, "the Tiny Preview");

    xdotool({"key", "ctrl+s"});
    QString dialog;
    ASSERT_TRUE(waitUntil([&] {
        const QString active = activeWindow();
        return active != preview && !active.isEmpty() && (dialog = active, true);
    }, 10s)) << describeDesktop();
    expectOnScreen(dialog, "the Save dialog");
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == preview; }, 10s)) << describeDesktop();
    xdotool({"key", "ctrl+c"});
    EXPECT_TRUE(waitUntil([&] { return clipboardTargets() == QStringList{"image/png"}; }, 10s));
    EXPECT_TRUE(waitUntil([&] { return windowNamed("Preview").isEmpty(); }, 10s));

    // The same after the header is clicked: the preview's keys work wherever the focus is.
    run("xclip", {"-selection", "clipboard", "-i", "/etc/hostname"});
    xdotool({"key", "ctrl+alt+0"});
    ASSERT_TRUE(waitUntil([&] { return !(preview = windowNamed("Preview")).isEmpty(); }, 10s));
    xdotool({"key", "ctrl+s"});
    ASSERT_TRUE(waitUntil([&] { return activeWindow() != preview; }, 10s));
    xdotool({"key", "Escape"});
    spinEventLoop(500ms);
    clickInWindow(preview, {170, 12});
    spinEventLoop(300ms);
    xdotool({"key", "ctrl+c"});
    EXPECT_TRUE(waitUntil([&] { return clipboardTargets() == QStringList{"image/png"}; }, 10s)) << describeDesktop();
}

} // namespace
