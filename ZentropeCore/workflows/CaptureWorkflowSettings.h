#pragma once

#include "CaptureWorkflowLibrary.h"

#include <memory>

namespace zentrope {

namespace platform {
class UserDefaults;
}

// The workflow library and the {counter} of saved names in the settings store's domain. The
// library is read afresh every time; the first read migrates the older single-workflow setting
// or stores the default library. A stored library with unreadable entries keeps its readable
// workflows, and the stored value is kept aside first.
class CaptureWorkflowSettings {
public:
    static inline const QString captureWorkflowsKey = QStringLiteral("zentrope.captureWorkflows");
    static inline const QString captureWorkflowKey = QStringLiteral("zentrope.captureWorkflow");
    static inline const QString captureWorkflowCounterKey = QStringLiteral("zentrope.captureWorkflow.counter");
    // A stored library that could not be read in full is kept here before it is replaced.
    static inline const QString unreadableCaptureWorkflowsKey = QStringLiteral("zentrope.captureWorkflows.unreadable");

    // Over the domain of the standard settings store unless another is given.
    explicit CaptureWorkflowSettings(std::shared_ptr<platform::UserDefaults> defaults = nullptr);

    CaptureWorkflowLibrary captureWorkflows() const;
    // Stores the library, removes the older setting and forgets the Send to choices of
    // workflows that are gone.
    void setCaptureWorkflows(const CaptureWorkflowLibrary& library) const;
    // The stored counter plus one, stored at once.
    std::int64_t nextCaptureWorkflowCounter() const;
    std::int64_t captureWorkflowCounter() const;

private:
    void keepAside(const QVariant& stored) const;

    std::shared_ptr<platform::UserDefaults> defaults_;
};

} // namespace zentrope
