#include "AtspiSession.h"

#include "Dispatch.h"

#include <QCoreApplication>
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

// libatspi hooks each connection it opens into the default main context, which the main
// thread's event loop serves; the calls here wait on a context of their own. Moving a connection
// between contexts tears down the watches the old context serves, so it happens on the main
// thread, where it cannot meet the main loop in the middle of serving one of them (libdbus
// aborts on a watch that vanished under it). Without an application object nothing serves the
// default context, and the move happens here.
bool onMainThread(const std::function<void()>& move) {
    if (!QCoreApplication::instance()) {
        auto guard = lock();
        move();
        return true;
    }
    return mainSyncWithin(std::chrono::seconds(2), [&move] {
        auto guard = lock();
        move();
    });
}

// Marks the connections already served on the calling context.
dbus_int32_t& servedSlot() {
    static dbus_int32_t slot = -1;
    return slot;
}

bool served(DBusConnection* bus) { return servedSlot() >= 0 && dbus_connection_get_data(bus, servedSlot()); }

} // namespace

std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex()); }

std::unique_lock<std::recursive_mutex> lockFor(AtspiAccessible* accessible) {
    auto guard = lock();
    // libatspi moves a toolkit's application onto a direct connection of its own when the reply
    // naming it arrives: the main thread's event loop would then read the replies that a call
    // here is waiting for, and the call would sit until its timeout.
    const AtspiApplication* application = accessible ? ATSPI_OBJECT(accessible)->app : nullptr;
    DBusConnection* bus = application ? application->bus : nullptr;
    if (!bus || !callingContext() || served(bus)) return guard;
    dbus_connection_ref(bus);
    guard.unlock();
    onMainThread([bus] {
        if (served(bus)) return;
        atspi_dbus_connection_setup_with_g_main(bus, callingContext());
        dbus_connection_set_data(bus, servedSlot(), bus, nullptr);
    });
    dbus_connection_unref(bus);
    guard.lock();
    return guard;
}

bool connect() {
    static bool connected = false;
    {
        auto guard = lock();
        if (connected) return true;
    }
    if (!busAnswers()) return false;
    {
        auto guard = lock();
        if (connected) return true;
        if (atspi_init() > 1) return false;
        if (!callingContext()) callingContext() = g_main_context_new();
        if (!dbus_connection_allocate_data_slot(&servedSlot())) return false;
    }
    // The accessibility bus itself moves to the context of the calls as well.
    return onMainThread([] {
        if (connected) return;
        atspi_set_main_context(callingContext());
        atspi_set_timeout(callTimeoutMilliseconds, 4 * callTimeoutMilliseconds);
        connected = true;
    }) && connected;
}

} // namespace zentrope::platform::atspi
