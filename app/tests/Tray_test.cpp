#include "DesktopTools.h"
#include "TestSupport.h"
#include "ZentropeProcess.h"

#include <QColor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

// The status icon in a real tray (trayer, under the session's openbox) as a person meets it:
// seen on a dark and on a light panel, opened with either button, and a window opened from it
// left exactly as the user arranged it by a capture.

namespace {

using namespace zentrope::testing;
using namespace std::chrono_literals;

// Visible top-level windows on the display: window frames, and the menus of the window manager
// and of the application, which come and go as children of the root.
int visibleTopLevelWindows() {
    return int(run("xdotool", {"search", "--onlyvisible", "--maxdepth", "1", "--name", ""}).trimmed().split('\n').size());
}

// How many pixels of the area stand out from the panel colour (half the grey range or more).
int pixelsStandingOut(const QRect& area, QColor panel) {
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (std::abs(qGray(shown.pixel(x, y)) - qGray(panel.rgb())) >= 128) ++count;
    return count;
}

class Tray : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs a session bus";
        if (QStandardPaths::findExecutable("trayer").isEmpty()) GTEST_SKIP() << "trayer is not installed";
        ASSERT_TRUE(home.isValid());
        run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    }

    void TearDown() override {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
        stopTray();
        run("xsetroot", {"-solid", "black"});
    }

    // A tray along the top right of the display, its panel painted in the colour.
    void startTray(QColor panel) {
        stopTray();
        tray = std::make_unique<QProcess>();
        tray->start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "28",
                               "--transparent", "true", "--alpha", "0", "--tint",
                               "0x" + panel.name().mid(1)});
        ASSERT_TRUE(tray->waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return !trayWindow().isEmpty(); }, 10s));
    }

    void stopTray() {
        if (!tray) return;
        tray->terminate();
        tray->waitForFinished(5000);
        tray.reset();
    }

    QString trayWindow() const {
        return QString::fromUtf8(run("xdotool", {"search", "--onlyvisible", "--class", "trayer"}).split('\n').value(0).trimmed());
    }

    void startZentrope(QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
        process = zentrope::testing::startZentrope(home, {}, channels);
        ASSERT_TRUE(process);
        ASSERT_TRUE(waitUntilAnswering());
    }

    // Clicks the icon, which sits alone in the tray, with the button.
    void clickIcon(const char* button) {
        QRect icon;
        ASSERT_TRUE(waitUntil([&] { return (icon = windowGeometry(trayWindow())).width() >= 16; }, 10s));
        xdotool({"mousemove", QString::number(icon.center().x()), QString::number(icon.center().y()), "click", button});
    }

    // The application's menu, while it shows: a window of the process far larger than the icon.
    QRect shownMenu() const {
        const QByteArray windows = run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(process->processId())});
        for (const QByteArray& line : windows.split('\n')) {
            const QString window = QString::fromLatin1(line.trimmed());
            if (window.isEmpty()) continue;
            const QRect shown = windowGeometry(window);
            if (shown.height() > 100 && run("xdotool", {"getwindowname", window}).trimmed() == "Zentrope") return shown;
        }
        return {};
    }

    QRect awaitMenu() const {
        QRect menu;
        waitUntil([&] { return !(menu = shownMenu()).isNull(); }, 10s);
        return menu;
    }

    // Presses the keys once the window manager's menu (or submenu) they open is on the screen.
    void pressIntoWindowManagerMenu(const char* key) {
        const int before = visibleTopLevelWindows();
        xdotool({"key", key});
        ASSERT_TRUE(waitUntil([&] { return visibleTopLevelWindows() > before; }, 5s)) << key;
    }

    // Opens Preferences from the tray menu, where it is the third item from the end.
    QString openPreferences() {
        clickIcon("3");
        if (awaitMenu().isNull()) return {};
        xdotool({"key", "Up", "Up", "Up", "Return"});
        QString preferences;
        waitUntil([&] { return !(preferences = windowNamed("Zentrope Preferences")).isEmpty(); }, 10s);
        return preferences;
    }

    void terminate() {
        zentrope::testing::signalProcess(*process, SIGTERM);
        ASSERT_TRUE(process->waitForFinished(20000));
        EXPECT_EQ(process->exitCode(), 0);
    }

    QTemporaryDir home;
    std::unique_ptr<QProcess> process;
    std::unique_ptr<QProcess> tray;
};

TEST_F(Tray, TheIconStandsOutOnABlackAndOnAWhitePanel) {
    startTray(Qt::black);
    startZentrope();
    // The icon docks again in a tray that starts later, as after a panel restart.
    for (const QColor panel : {QColor(Qt::black), QColor(Qt::white)}) {
        SCOPED_TRACE(panel.name().toStdString());
        if (panel != Qt::black) startTray(panel);
        int standingOut = 0;
        // The viewfinder's brackets and square cover about a fifth of the icon.
        EXPECT_TRUE(waitUntil([&] { return (standingOut = pixelsStandingOut(windowGeometry(trayWindow()), panel)) >= 60; }, 10s))
            << standingOut << " pixels stand out";
    }
    terminate();
}

TEST_F(Tray, ALeftClickOnTheIconOpensTheMenuBesideIt) {
    startTray(Qt::black);
    startZentrope();
    clickIcon("1");
    const QRect menu = awaitMenu();
    ASSERT_FALSE(menu.isNull());
    // Under a tray at the top right, the menu opens below and to the left of the pointer.
    const QRect icon = windowGeometry(trayWindow());
    EXPECT_LE(menu.top(), icon.bottom() + 4);
    EXPECT_GE(menu.right(), icon.left() - 4);
    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitUntil([&] { return shownMenu().isNull(); }, 10s));
    terminate();
}

// Preferences opened from the tray, moved and kept above by the user, with the focus on it: a
// capture of the whole display leaves all of that as it was and does not contain the window.
TEST_F(Tray, PreferencesKeepTheirPlaceAndStateAcrossACaptureAndStayOutOfIt) {
    const QColor desktop(40, 90, 200);
    run("xsetroot", {"-solid", desktop.name()});
    startTray(Qt::black);
    startZentrope();
    const QSize display = displaySize();
    const QString preferences = openPreferences();
    ASSERT_FALSE(preferences.isEmpty());
    xdotool({"windowmove", "--sync", preferences, "345", "234"});
    xdotool({"windowactivate", "--sync", preferences});
    // Always on top, through the window manager's own window menu: Layer, Always on top.
    pressIntoWindowManagerMenu("alt+space");
    pressIntoWindowManagerMenu("l");
    xdotool({"key", "t"});
    // The editor that the capture opens puts the application in the taskbar, so the taskbar
    // state is not the grab's to keep.
    const auto state = [&] {
        return run("xprop", {"-id", preferences, "_NET_WM_STATE"}).replace("_NET_WM_STATE_SKIP_TASKBAR, ", "");
    };
    const auto active = [] { return run("xprop", {"-root", "_NET_ACTIVE_WINDOW"}); };
    ASSERT_TRUE(waitUntil([&] { return state().contains("_NET_WM_STATE_ABOVE"); }, 5s));
    ASSERT_TRUE(waitUntil([&] { return active().contains(QByteArray::number(preferences.toULongLong(), 16)); }, 5s));
    const QRect before = windowGeometry(preferences);
    const QByteArray stateBefore = state();

    xdotool({"key", "ctrl+alt+1"});
    const QImage full = awaitClipboardImage([&](const QImage& image) { return image.size() == display; });
    ASSERT_EQ(full.size(), display);
    EXPECT_EQ(full.pixelColor(before.center()), desktop);
    EXPECT_EQ(full.pixelColor(before.topLeft() + QPoint(20, 20)), desktop);
    // A display capture opens in the editor, which takes the focus until it is closed again.
    // It is closed once it has the focus. Where the focus goes after that is the window
    // manager's choice, so it is not compared here; the grabber's own tests keep the focus
    // across every grab.
    QString editor;
    if (waitUntil([&] { return !(editor = windowNamed(QStringLiteral("Zentrope Editor"))).isEmpty(); }, 10s)) {
        const QByteArray editorHex = "0x" + QByteArray::number(editor.toULongLong(), 16);
        EXPECT_TRUE(waitUntil([&] { return active().contains(editorHex); }, 10s));
        xdotool({"key", "Escape"});
        EXPECT_TRUE(waitUntil([] { return windowNamed(QStringLiteral("Zentrope Editor")).isEmpty(); }, 10s));
    }
    EXPECT_TRUE(waitUntil([&] { return windowGeometry(preferences) == before; }, 5s)) << "moved to " << windowGeometry(preferences).x();
    EXPECT_EQ(state().toStdString(), stateBefore.toStdString());
    terminate();
}

// Preferences places itself (centred, by its frame) rather than being moved by the user: area
// captures, whose overlay takes a still of the desktop first, leave it where it is each time.
TEST_F(Tray, PreferencesPlacedByThemselvesStayPutAcrossAreaCaptures) {
    startTray(Qt::black);
    startZentrope(QProcess::ForwardedOutputChannel);
    zentrope::testing::ProgramLog log(*process);
    const QString preferences = openPreferences();
    ASSERT_FALSE(preferences.isEmpty());
    spinEventLoop(500ms);
    const QRect before = windowGeometry(preferences);
    for (int capture = 1; capture <= 2; ++capture) {
        dragArea(*process);
        ASSERT_TRUE(log.awaitDelivery(capture)) << "capture " << capture;
        EXPECT_TRUE(waitUntil([&] { return windowGeometry(preferences) == before; }, 3s))
            << "capture " << capture << " moved it to " << windowGeometry(preferences).x() << ","
            << windowGeometry(preferences).y();
    }
    terminate();
}

} // namespace
