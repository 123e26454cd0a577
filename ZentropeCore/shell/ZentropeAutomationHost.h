#pragma once

#include "ActiveCapture.h"
#include "AutomationCaptureRequest.h"
#include "ZentropeAutomationCaptureType.h"

#include <QString>

#include <expected>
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
    // the background; `onOpened` (when given) is a caller waiting, which hears on the main
    // thread how it went: an image that could not be staged shows nowhere (notStaged); while
    // the editor holds marks that never left it, the image waits in the Tiny Preview
    // (editorHoldsMarks), as no one may be there to answer a question.
    virtual void openImportedImage(const ActiveCapture& capture,
                                   std::function<void(std::expected<void, ZentropeAutomationError>)> onOpened) = 0;
    // Adds one use of a feature to the usage counts.
    virtual void countUsage(const QString& feature) = 0;
};

} // namespace zentrope
