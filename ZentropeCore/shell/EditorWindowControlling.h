#pragma once

#include "ActiveCapture.h"
#include "CaptureWorkflowChoices.h"
#include "Geometry.h"
#include "ImageRef.h"
#include "RedactionStyle.h"

#include <QString>
#include <QUuid>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace zentrope {

// The one editor window as the application creates, feeds and closes it.
class EditorWindowControlling {
public:
    virtual ~EditorWindowControlling() = default;

    // True while a document is open, also with the window closed.
    virtual bool hasSession() const = 0;
    // True while the open document holds marks that changed after the edited result last left
    // the editor (copied, copied as PDF, saved, pinned, dragged or handed to a workflow).
    virtual bool hasUnsavedMarks() const = 0;
    // A new document on the capture with editable redactions and red markers (image pixels);
    // shows the window and activates the application.
    virtual void show(const ActiveCapture& capture, const std::vector<Rect>& redactions, const std::vector<Rect>& markers,
                      RedactionStyle redactionStyle) = 0;
    // Adds the image to the open document's composition; the error's text otherwise.
    virtual std::expected<void, QString> appendToComposition(const ActiveCapture& capture) = 0;
    // The edited output when the open session was started from this capture and has edits.
    virtual std::optional<ActiveCapture> recalledEdit(const ActiveCapture& capture) = 0;
    // The image last returned by recalledEdit; null before.
    virtual ImageRef recalledOutputImage() const = 0;
    // That output left from elsewhere (the tray copied or pinned it): the marks it holds are no
    // longer unsaved. Another image, or one from before a later change, changes nothing.
    virtual void recalledEditLeft(const ImageRef& output) = 0;
    // Shows the existing session again without resetting it.
    virtual void reopen() = 0;
    // Shows the window and makes it key and front.
    virtual void showWindow() = 0;
    // Closes the window; the session stays.
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
    virtual QWidget* window() const = 0;
    virtual void setWorkflowChoices(std::function<CaptureWorkflowChoices()> choices) = 0;
    // The capture the open document was opened on while the document carries its mark of a
    // capture Auto Redact could not scan; none otherwise.
    virtual std::optional<ActiveCapture> unscannedCapture() const = 0;

    // Whether the capture is marked as not scanned by Auto Redact; asked when a document opens
    // on it. The document keeps the mark whatever capture is current later.
    std::function<bool(const ActiveCapture&)> isUnscanned;
    // Asked with the marked capture before anything of a marked document leaves the editor
    // (copy, PDF, save, pin, drag, workflow, recognised text and cards): false keeps it in.
    // Unset, it may leave.
    std::function<bool(const ActiveCapture&)> mayRelease;
    // Asked when the window closes: false lets the application drop its taskbar presence.
    std::function<bool()> keepsDockIconVisible;
    // A workflow to run on the edited bitmap: identifier, bitmap, scale, whether the share-ready
    // frame is applied, the window's frame as anchor, and what to call once the run's output
    // left (a copy, a save or a send succeeded); never called when none did.
    std::function<void(const QUuid&, const ImageRef&, double, bool, std::optional<Rect>, std::function<void()>)>
        onRunWorkflow;
};

} // namespace zentrope
