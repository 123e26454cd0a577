/*
 * Answers each question by going through the AT-SPI desktop's applications anew; no list is kept
 * between calls. Both lookups build on applications(), so when the bus cannot be reached its empty
 * list turns into a null result.
 */
#include "AtspiAccessibility.h"

#include "AtspiElement.h"
#include "AtspiSession.h"
#include "LinuxPermissions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <atspi/atspi.h>

namespace zentrope::platform {

bool AtspiAccessibility::isTrusted(bool prompt) {
    const bool trusted = LinuxPermissions().accessibilityGranted();
    if (trusted || !prompt) return trusted;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Set"));
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
         << QVariant::fromValue(QDBusVariant(QVariant(true)));
    // The reply is not looked at: a Set that is refused or times out also ends in false.
    QDBusConnection::sessionBus().call(call, QDBus::Block, LinuxPermissions::busTimeoutMilliseconds);
    return false;
}

std::vector<AccessibleElementRef> AtspiAccessibility::applications() {
    if (!atspi::connect()) return {};
    AccessibleElementRef desktop;
    {
        // The guard covers only fetching the desktop and is released before children() is called.
        auto guard = atspi::lock();
        desktop = AtspiElement::adopt(atspi_get_desktop(0));
    }
    return desktop ? desktop->children() : std::vector<AccessibleElementRef>{};
}

AccessibleElementRef AtspiAccessibility::focusedApplication() {
    for (const AccessibleElementRef& application : applications()) {
        if (application->focusedWindow()) return application;
    }
    return nullptr;
}

AccessibleElementRef AtspiAccessibility::application(std::int64_t processID) {
    for (const AccessibleElementRef& application : applications()) {
        // An application that does not tell its process id gives an empty optional, which equals
        // no number, so it is passed over.
        if (application->processID() == processID) return application;
    }
    return nullptr;
}

} // namespace zentrope::platform
