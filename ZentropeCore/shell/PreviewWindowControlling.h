#pragma once

#include "ActiveCapture.h"
#include "CaptureWorkflowChoices.h"
#include "Geometry.h"

#include <QUuid>

#include <functional>
#include <optional>

class QWidget;

namespace zentrope {

// The Tiny Preview as the application drives it.
class PreviewWindowControlling {
public:
    virtual ~PreviewWindowControlling() = default;

    // Shows the capture (image and size updated, saved position restored, application activated).
    virtual void show(const ActiveCapture& capture) = 0;
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
    // Its window, for placing a pin beside it; may be null.
    virtual QWidget* window() const = 0;
    // Setting the choices refreshes the workflow control in the footer.
    virtual void setWorkflowChoices(std::function<CaptureWorkflowChoices()> choices) = 0;

    // Whether the capture is marked as not scanned by Auto Redact; asked when one is shown.
    std::function<bool(const ActiveCapture&)> isUnscanned;
    // Asked before the shown capture leaves the preview (copy, PDF, save, pin, drag, workflow):
    // false keeps it in. Unset, it may leave.
    std::function<bool(const ActiveCapture&)> mayRelease;
    // The person chose Edit on the shown capture.
    std::function<void(const ActiveCapture&)> onEdit;
    // A workflow to run on the shown capture, with the preview's frame (global points) as anchor.
    std::function<void(const QUuid&, const ActiveCapture&, std::optional<Rect>)> onRunWorkflow;
};

} // namespace zentrope
