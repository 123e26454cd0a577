// The pending crop's keys and its application.

#include "EditorCanvasView.h"

#include "EditorCropSelection.h"
#include "MacKeys.h"
#include "ZentropeLocalisation.h"

#include <QKeyEvent>

namespace zentrope {

// Looked up once, at the first call; the measuring in cropLabelRects and the drawing share this
// one string.
const QString& EditorCanvasView::cropCaption() {
    static const QString caption = L("Return to crop, Esc to cancel");
    return caption;
}

// True means the key was used up; any other key or state is left to the caller.
bool EditorCanvasView::handleCropKey(QKeyEvent* event) {
    namespace MacKeys = platform::MacKeys;
    if (event->type() != QEvent::KeyPress || !pendingCrop_ || tool_ != EditorTool::crop || textEditor_) return false;
    // Another widget with the focus keeps its keys, but only while the window is active.
    if (window() && window()->isActiveWindow() && window()->focusWidget() != this) return false;
    const auto key = MacKeys::keyPress(*event);
    if (!key) return false;
    if (key->modifierFlags & (MacKeys::shift | MacKeys::control | MacKeys::option | MacKeys::command)) return false;
    switch (key->keyCode) {
    case 36:
    case 76:
        // A held key is still consumed, but its repeats do not apply the crop.
        if (!event->isAutoRepeat()) applyPendingCrop();
        return true;
    case 53:
        pendingCrop_.reset();
        update();
        return true;
    default: return false;
    }
}

void EditorCanvasView::applyPendingCrop() {
    if (!session_ || !pendingCrop_) return;
    // Copied before the reset, which drops the overlay whether or not the crop succeeds; onChanged
    // hears only of a crop that did.
    const Rect rect = *pendingCrop_;
    pendingCrop_.reset();
    update();
    if (session_->crop(EditorCropSelection::topLeftRect(rect, session_->size().height)) && onChanged) onChanged();
}

} // namespace zentrope
