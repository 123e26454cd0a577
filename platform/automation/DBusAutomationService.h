#pragma once

#include "AutomationService.h"

#include <QDBusConnection>

#include <memory>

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

    explicit DBusAutomationService(QString serviceName, QDBusConnection connection = QDBusConnection::sessionBus());
    ~DBusAutomationService() override;

    const QString& serviceName() const { return serviceName_; }

    Registration registerService() override;
    void unregisterService() override;
    bool requestReopen() override;

private:
    class Object;
    QString serviceName_;
    QDBusConnection connection_;
    std::unique_ptr<Object> object_;
    bool registered_ = false;
};

} // namespace zentrope::platform
