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

GMainContext*& callingContext() {
    static GMainContext* context = nullptr;
    return context;
}

} // namespace

std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex()); }

std::unique_lock<std::recursive_mutex> lockFor(AtspiAccessible* accessible) {
    auto guard = lock();
    // libatspi moves a toolkit's application onto a direct connection of its own when the reply
    // naming it arrives, and hooks that connection into the default main context: the main
    // thread's event loop would then read the replies that a call here is waiting for, and the
    // call would sit until its timeout. It is kept on the context of the calls.
    const AtspiApplication* application = accessible ? ATSPI_OBJECT(accessible)->app : nullptr;
    if (application && application->bus && callingContext())
        atspi_dbus_connection_setup_with_g_main(application->bus, callingContext());
    return guard;
}

bool connect() {
    static bool connected = false;
    if (connected) return true;
    if (!busAnswers()) return false;
    if (atspi_init() > 1) return false;
    // libatspi hooks its connection into the default main context, which the main thread's event
    // loop runs; a context of its own keeps the connection on the thread that makes the calls.
    callingContext() = g_main_context_new();
    atspi_set_main_context(callingContext());
    atspi_set_timeout(callTimeoutMilliseconds, 4 * callTimeoutMilliseconds);
    connected = true;
    return true;
}

} // namespace zentrope::platform::atspi
