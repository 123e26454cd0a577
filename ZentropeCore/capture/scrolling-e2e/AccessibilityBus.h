#pragma once

// The desktop's accessibility bus for a test session: outside a desktop session nobody starts
// it, so the test does, and switches assistive technologies on as a first scrolling capture would.

#include "Accessibility.h"
#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>

#include <future>

namespace zentrope::testing {

inline bool accessibilityBusAnswers() {
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                             QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().value(0).toString().isEmpty();
}

class AccessibilityBus {
public:
    // False when the bus could not be had in this session.
    bool start() {
        if (!accessibilityBusAnswers()) {
            // The launcher comes with AT-SPI.
            launcher_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
            if (!waitUntil(accessibilityBusAnswers, std::chrono::seconds(5))) return false;
        }
        platform::Accessibility::shared()->isTrusted(true);
        return waitUntil([] { return platform::Accessibility::shared()->isTrusted(false); });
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
