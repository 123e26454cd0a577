/*
 * Takes one real window through accessory, regular and accessory again, reading its state back
 * from the X server after each change. The window manager acts in its own time, so each state is
 * waited for and not checked at once.
 */
#include "X11Presence.h"

#include "TestSupport.h"

#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace zentrope::platform {
namespace {

// Needs a window manager (the test session runs openbox): a mapped window's state is the
// window manager's to change.
TEST(X11Presence, accessoryKeepsOurWindowsOutOfTheTaskbarNowAndWhenShownLater) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs X11";
    X11Presence presence;
    // The test's window does not exist yet, so it gets the hint through the show event.
    ASSERT_TRUE(presence.setActivationPolicy(ActivationPolicy::accessory));

    QWindow shownLater;
    shownLater.resize(120, 80);
    shownLater.show();
    EXPECT_TRUE(testing::waitUntil([&] { return shownLater.isExposed(); }));
    EXPECT_TRUE(testing::waitUntil([&] { return X11Presence::skipsTaskbar(&shownLater); }));

    // The window is mapped by now, so this change travels as a request to the window manager.
    ASSERT_TRUE(presence.setActivationPolicy(ActivationPolicy::regular));
    EXPECT_EQ(presence.activationPolicy(), ActivationPolicy::regular);
    EXPECT_TRUE(testing::waitUntil([&] { return !X11Presence::skipsTaskbar(&shownLater); }));

    presence.setActivationPolicy(ActivationPolicy::accessory);
    EXPECT_TRUE(testing::waitUntil([&] { return X11Presence::skipsTaskbar(&shownLater); }));
}

} // namespace
} // namespace zentrope::platform
