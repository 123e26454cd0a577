/*
 * Checks the session decision against a table of environments, and the accessibility answer
 * against a fake object on the real session bus. The second test claims the well-known bus name
 * itself, so it skips when there is no session bus or the name is already owned.
 */
#include "LinuxPermissions.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>

#include <gtest/gtest.h>

using namespace zentrope::platform;

TEST(LinuxPermissions, ScreenCaptureOnlyOutsideWayland) {
    struct Case {
        const char* sessionType;
        const char* display;
        const char* waylandDisplay;
        bool granted;
    };
    const Case cases[] = {
        {"x11", ":0", "", true},
        {"", ":0", "", true},
        {"wayland", ":0", "wayland-0", false}, // XWayland sees only its own clients
        {"Wayland", "", "", false},
        {"", "", "wayland-0", false},
        {"", ":1", "wayland-0", true},
        {"tty", "", "", true},
    };
    for (const Case& c : cases) {
        QProcessEnvironment environment;
        // An empty column leaves its variable unset, as in a session that never defined it.
        for (auto [name, value] : {std::pair{"XDG_SESSION_TYPE", c.sessionType}, {"DISPLAY", c.display},
                                   {"WAYLAND_DISPLAY", c.waylandDisplay}})
            if (*value) environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        EXPECT_EQ(LinuxPermissions::isX11Session(environment), c.granted)
            << c.sessionType << " / " << c.display << " / " << c.waylandDisplay;
    }
}

namespace {

// Stands in for the desktop's AT-SPI bus launcher.
class FakeAccessibilityBus : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled)
public:
    // Read through isEnabled at each property request, so a test can change it while the object is
    // registered.
    bool enabled = false;
    bool isEnabled() const { return enabled; }
};

} // namespace

TEST(LinuxPermissions, AccessibilityFollowsTheBusStatus) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) GTEST_SKIP() << "no session bus";
    if (bus.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")))
        GTEST_SKIP() << "a real accessibility bus runs in this session";

    LinuxPermissions permissions;
    EXPECT_FALSE(permissions.accessibilityGranted()); // no bus at all

    FakeAccessibilityBus fake;
    // The object goes on the bus before the name, so that whoever finds the name also finds the
    // object.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/a11y/bus"), &fake, QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.a11y.Bus")));
    EXPECT_FALSE(permissions.accessibilityGranted());
    // No signal is sent: accessibilityGranted asks again at each call and has to see the new
    // value.
    fake.enabled = true;
    EXPECT_TRUE(permissions.accessibilityGranted());

    // The session connection outlives this test while the fake is on the stack, so both
    // registrations are taken back here.
    bus.unregisterService(QStringLiteral("org.a11y.Bus"));
    bus.unregisterObject(QStringLiteral("/org/a11y/bus"));
}

#include "LinuxPermissions_test.moc"
