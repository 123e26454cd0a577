/*
 * Answers each permission question afresh and keeps nothing between calls. Environment variables
 * decide screen capture, one blocking D-Bus property read decides accessibility, and Input is
 * asked whether keys can be posted. Anything that spoils the bus reply counts as not granted.
 */
#include "LinuxPermissions.h"

#include "Input.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace zentrope::platform {

bool LinuxPermissions::isX11Session(const QProcessEnvironment& environment)
{
    // Tested first because XWayland sets DISPLAY inside a Wayland session too.
    if (environment.value(QStringLiteral("XDG_SESSION_TYPE")).compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0)
        return false;
    const bool hasDisplay = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool hasWayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    // Only a Wayland display without an X one gives false here; with neither set, as on "tty", the
    // answer is true.
    return hasDisplay || !hasWayland;
}

bool LinuxPermissions::screenCaptureGranted() const
{
    return isX11Session(QProcessEnvironment::systemEnvironment());
}

bool LinuxPermissions::accessibilityGranted() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    // Activation would start a bus daemon just to ask; an absent bus simply means no.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, busTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    // Properties.Get wraps its result in a variant. A reply of another type unwraps to an invalid
    // value, which the type check below turns into false.
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool LinuxPermissions::syntheticInputGranted() const
{
    return Input::shared()->canPostKeys();
}

bool LinuxPermissions::openSettingsPage(const QUrl&)
{
    return false;
}

} // namespace zentrope::platform
