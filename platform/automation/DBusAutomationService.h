#pragma once

#include "AutomationService.h"

#include <QDBusConnection>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace zentrope::platform {

// The automation channel on the session D-Bus: the well-known name is the running bundle
// identifier, the object "/com/zentrope/app", the interface "com.zentrope.app.Automation":
//   TakeScreenshot(s captureType) → (ay png, s fileName)
//   ExtractText(ay image) → s
//   RedactImage(ay image, s fileName) → (ay png, s fileName)
//   OpenInEditor(ay image)
//   Reopen()
// A failure is the error "com.zentrope.app.Error" with the text as its message. Replies are
// sent when the answer comes, so a screenshot's caller waits for the capture. An answer too
// large for D-Bus is sent as that error instead; calls carrying large images are taken
// without the connection ever stopping to read.
class DBusAutomationService final : public AutomationService {
public:
    static inline const QString objectPath = QStringLiteral("/com/zentrope/app");
    static inline const QString interfaceName = QStringLiteral("com.zentrope.app.Automation");
    static inline const QString errorName = QStringLiteral("com.zentrope.app.Error");

    // A fresh connection to the same bus, for when the bus restarted and dropped ours.
    using Connector = std::function<QDBusConnection()>;

    // With a connector, a registered name is taken back on a fresh connection once the bus
    // came back after dropping the connection (a restart of the session bus).
    explicit DBusAutomationService(QString serviceName, QDBusConnection connection = QDBusConnection::sessionBus(),
                                   Connector reconnect = {});
    ~DBusAutomationService() override;

    // New connections to the session bus, each under a name of its own.
    static QDBusConnection connectToSessionBus();
    // A bus address without the server identities ("guid=") it names.
    static QString withoutServerIdentity(const QString& address);
    // How often a registered service checks that its connection is still up.
    static constexpr std::chrono::milliseconds busCheckInterval{2000};

    const QString& serviceName() const { return serviceName_; }

    Registration registerService() override;
    void unregisterService() override;
    bool requestReopen() override;

private:
    class Object;
    QString serviceName_;
    void takeNameBack();

    QDBusConnection connection_;
    std::unique_ptr<Object> object_;
    bool registered_ = false;
    Connector reconnect_;
    std::unique_ptr<QTimer> busCheck_;
};

} // namespace zentrope::platform
