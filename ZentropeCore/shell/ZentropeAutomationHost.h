#pragma once

#include "ActiveCapture.h"
#include "AutomationCaptureRequest.h"
#include "ZentropeAutomationCaptureType.h"

#include <QString>

#include <functional>

namespace zentrope {

// What the automation backend needs of the running application (the application object
// implements it). Main thread only.
class ZentropeAutomationHost {
public:
    virtual ~ZentropeAutomationHost() = default;

    // False while a capture, selection or recording runs.
    virtual bool captureActionsEnabled() const = 0;
    // Refuses with `busy` while a request is pending or capture actions are disabled;
    // otherwise installs a request and starts the capture of that type. The completion runs
    // exactly once, on the main thread; a success counts "shortcuts" when asked to.
    virtual void startAutomationCapture(ZentropeAutomationCaptureType type, bool recordsShortcutsUse,
                                        AutomationCaptureRequest::Completion completion) = 0;
    // The caller of the pending request has gone: an open selection overlay closes and the
    // request is answered as cancelled. A capture already taken goes on to delivery. Hosts
    // that show no selection have nothing to close.
    virtual void cancelAutomationCapture() {}
    // Makes an imported capture current and opens it in the editor. It is staged on disk in
    // the background; `onStaged` (when given) hears on the main thread whether that worked, and
    // then the editor opens only once it did.
    virtual void openImportedImage(const ActiveCapture& capture, std::function<void(bool staged)> onStaged) = 0;
    // Adds one use of a feature to the usage counts.
    virtual void countUsage(const QString& feature) = 0;
};

} // namespace zentrope
