#pragma once

#include "Geometry.h"
#include "SendToMemory.h"

#include <QSet>
#include <QUuid>

#include <memory>

namespace zentrope {

namespace platform {
class UserDefaults;
}

// The Send to settings of the settings store's domain: every workflow's picker memory, and the
// picker's last top-left corner shared by all workflows. Reads the domain afresh every time.
// Main thread.
class SendToSettings {
public:
    static inline const QString sendToMemoryKey = QStringLiteral("zentrope.captureWorkflow.sendToMemory");
    static inline const QString sendToWindowPositionKey = QStringLiteral("zentrope.sendTo.windowPosition");

    // Over the domain of the standard settings store unless another is given.
    explicit SendToSettings(std::shared_ptr<platform::UserDefaults> defaults = nullptr);

    SendToMemory sendToMemory(const QUuid& workflow) const;
    void setSendToMemory(const SendToMemory& memory, const QUuid& workflow);
    // Removes the memories of workflows not in the set (identifiers in upper-case text form).
    void pruneSendToMemory(const QSet<QString>& keeping);
    // Global points, origin at the bottom left of the main display.
    std::optional<Point> sendToWindowPosition() const;
    void setSendToWindowPosition(const std::optional<Point>& topLeft);

    // The text form of a workflow identifier: upper-case, with hyphens, without braces.
    static QString uuidString(const QUuid& workflow);

private:
    std::map<QString, SendToMemory> allSendToMemory() const;
    void store(const std::map<QString, SendToMemory>& memories);

    std::shared_ptr<platform::UserDefaults> defaults_;
};

} // namespace zentrope
