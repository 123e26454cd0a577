#pragma once

// The desktop's accessibility bus for a test session: outside a desktop session nobody starts
// it, so the test does, and switches assistive technologies on or off as the person would.

#include "Accessibility.h"
#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>

#include <future>
#include <optional>

namespace zentrope::testing {

inline bool accessibilityBusAnswers() {
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                             QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().value(0).toString().isEmpty();
}

// The desktop's switch as the bus reports it (org.a11y.Status IsEnabled); none without an answer.
inline std::optional<bool> assistiveTechnologiesEnabled() {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return qvariant_cast<QDBusVariant>(reply.arguments().front()).variant().toBool();
}

class AccessibilityBus {
public:
    // With the desktop's assistive technologies switched on (as the person would with the
    // alert's button) or off. False when the bus could not be had in this session.
    bool start(bool assistiveTechnologies = true) {
        if (!accessibilityBusAnswers()) {
            // The launcher comes with AT-SPI.
            launcher_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
            if (!waitUntil(accessibilityBusAnswers, std::chrono::seconds(5))) return false;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Set"));
        call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
             << QVariant::fromValue(QDBusVariant(QVariant(assistiveTechnologies)));
        QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
        return waitUntil([&] { return platform::Accessibility::shared()->isTrusted(false) == assistiveTechnologies; });
    }
    ~AccessibilityBus() {
        if (launcher_.state() != QProcess::NotRunning) {
            launcher_.terminate();
            launcher_.waitForFinished();
        }
    }

private:
    QProcess launcher_;
};

// Runs a blocking call on another thread while this one's event loop turns.
template <typename Work>
auto offMainThread(Work work) {
    auto future = std::async(std::launch::async, std::move(work));
    waitUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, std::chrono::seconds(120));
    return future.get();
}

} // namespace zentrope::testing
