/*
 * Exercises X11Windows on real Qt windows against the running X server and window manager.
 * Outcomes are read back from window properties, from Qt's activation state or from the service's
 * own compositing state. Server, manager and compositor answer in their own time, so most outcomes
 * are polled with waitUntil() while the event loop runs. Each test skips itself when Qt does not
 * run on xcb.
 */
#include "X11Windows.h"

#include "TestSupport.h"
#include "XcbConnection.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstring>

namespace zentrope::platform {
namespace {

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

xcb_atom_t atomNamed(const char* name) {
    xcb_connection_t* connection = xcb::qtConnection();
    // The 0 lets the server create a name it does not know yet, so 0 comes back only when the
    // request fails.
    xcb::Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : 0;
}

std::vector<std::uint32_t> property(xcb_window_t window, const char* name, xcb_atom_t type) {
    xcb_connection_t* connection = xcb::qtConnection();
    xcb::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atomNamed(name), type, 0, 1024), nullptr));
    // A missing property has format 0 and gives an empty list, as does one of another type, whose
    // value length is 0.
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

bool hasState(QWindow& window, const char* state) {
    const auto states = property(xcb_window_t(window.winId()), "_NET_WM_STATE", XCB_ATOM_ATOM);
    return std::ranges::find(states, atomNamed(state)) != states.end();
}

// The session runs openbox: the window manager owns a mapped window's state.
TEST(X11Windows, floatingWindowStaysAboveOnEveryDesktopAndOutOfTaskbarAndPagerAcrossShows) {
    if (!onX11()) GTEST_SKIP() << "needs X11";
    X11Windows windows;
    QWindow window;
    window.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.resize(120, 80);
    // Creates the native window without showing it, so makeFloating() writes the properties
    // directly instead of asking the window manager.
    window.create();
    windows.makeFloating(&window);

    // makeFloating() was called once; the second round passes only if the event filter writes the
    // hints again, since a window manager drops the state of a withdrawn window.
    for (int show = 0; show < 2; ++show) {
        window.show();
        ASSERT_TRUE(testing::waitUntil([&] { return window.isExposed(); }));
        for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            EXPECT_TRUE(testing::waitUntil([&] { return hasState(window, state); })) << state << " show " << show;
        // Openbox keeps no sticky state; it shows stickiness as "all desktops".
        EXPECT_TRUE(testing::waitUntil([&] {
            return property(xcb_window_t(window.winId()), "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL) ==
                   std::vector<std::uint32_t>{0xFFFFFFFF};
        })) << "show " << show;
        window.hide();
        // Gives the window manager time to handle the unmap before the next show.
        testing::spinEventLoop(std::chrono::milliseconds(50));
    }
}

TEST(X11Windows, activationGivesTheWindowTheKeyboardWhileAnotherHasIt) {
    if (!onX11()) GTEST_SKIP() << "needs X11";
    X11Windows windows;
    QWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    // The other window must really hold the keyboard first, or the activation below would have
    // nothing to take it from.
    ASSERT_TRUE(testing::waitUntil([&] { return other.isActive(); }));

    QWindow surface;
    surface.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    surface.resize(100, 100);
    surface.show();
    windows.activate(&surface); // before the map completes: sent once it is exposed
    EXPECT_TRUE(testing::waitUntil([&] { return surface.isActive(); }));
    // A missing time becomes 0 and fails as well.
    EXPECT_TRUE(X11Windows::serverTime().value_or(0) > 0);
}

TEST(X11Windows, noticesACompositingManagerStartingAndStopping) {
    if (!onX11()) GTEST_SKIP() << "needs X11";
    const QString xcompmgr = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
    if (xcompmgr.isEmpty()) GTEST_SKIP() << "needs xcompmgr";
    X11Windows windows;
    // The test needs a desktop without a compositor, because the count below starts from "none
    // runs".
    ASSERT_FALSE(windows.compositingManagerRuns()) << "another compositing manager runs";
    QSignalSpy changes(&windows, &Windows::compositingChanged);

    QProcess compositor;
    compositor.start(xcompmgr, {});
    ASSERT_TRUE(compositor.waitForStarted());
    EXPECT_TRUE(testing::waitUntil([&] { return windows.compositingManagerRuns(); }));
    compositor.terminate();
    // Once the process has ended its connection is closed; the notice of that is delivered when
    // waitUntil() runs the event loop.
    compositor.waitForFinished();
    EXPECT_TRUE(testing::waitUntil([&] { return !windows.compositingManagerRuns(); }));
    // Exactly one signal for the start and one for the stop: repeated notices of an unchanged
    // state must not be emitted.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_TRUE(changes[0][0].toBool());
    EXPECT_FALSE(changes[1][0].toBool());
}

} // namespace
} // namespace zentrope::platform
