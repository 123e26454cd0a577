#include "AtspiSession.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <atspi/atspi.h>

namespace zentrope::platform::atspi {

namespace {

std::recursive_mutex& mutex() {
    static std::recursive_mutex instance;
    return instance;
}

// libatspi aborts on some paths when it has no bus, so the bus is asked for first.
bool busAnswers() {
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) return false;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress"));
    const QDBusMessage reply = session.call(call, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           !reply.arguments().constFirst().toString().isEmpty();
}

} // namespace

std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex()); }

bool connect() {
    static bool connected = false;
    if (connected) return true;
    if (!busAnswers()) return false;
    if (atspi_init() > 1) return false;
    // libatspi hooks its connection into the default main context, which the main thread's event
    // loop runs; a context of its own keeps the connection on the thread that makes the calls.
    atspi_set_main_context(g_main_context_new());
    atspi_set_timeout(callTimeoutMilliseconds, 4 * callTimeoutMilliseconds);
    connected = true;
    return true;
}

} // namespace zentrope::platform::atspi
