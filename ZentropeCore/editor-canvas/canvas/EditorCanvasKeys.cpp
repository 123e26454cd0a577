// The keyboard side of the canvas: the held-key ruler and Delete of the selection.
//
// X11 sends a release before every repeated press and Qt flags both as auto-repeat; neither is
// a key up here, or a held V would make the ruler flicker.

#include "EditorCanvasView.h"

#include "KeyboardLayout.h"
#include "MacKeys.h"

#include <QKeyEvent>

namespace zentrope {

namespace {

namespace MacKeys = platform::MacKeys;

// These codes name key positions, so rulerOrientation can match them before it asks the keyboard
// layout for a letter.
constexpr std::uint32_t keyV = 9;
constexpr std::uint32_t keyH = 4;
constexpr std::uint32_t keyDelete = 51;
constexpr std::uint32_t keyForwardDelete = 117;
// Shift is not in the mask: Shift+V still starts a ruler and Shift+Delete still deletes, while any
// of these three stops both.
constexpr std::uint64_t stoppingModifiers = MacKeys::command | MacKeys::option | MacKeys::control;

std::optional<MacKeys::KeyPress> macKey(QKeyEvent* event) { return MacKeys::keyPress(*event); }

} // namespace

// The key code is tried first and the layout's character second. Key code 9 is vertical whatever
// letter the layout puts there, and another key that types v is vertical as well. Lowercasing lets
// a capital V match too.
std::optional<EditorRulerOrientation> EditorCanvasView::rulerOrientation(QKeyEvent* event) const {
    const auto key = macKey(event);
    if (!key) return std::nullopt;
    if (key->keyCode == keyV) return EditorRulerOrientation::vertical;
    if (key->keyCode == keyH) return EditorRulerOrientation::horizontal;
    const auto character = platform::KeyboardLayout::current().character(key->keyCode);
    if (!character) return std::nullopt;
    const QString lower = character->toLower();
    if (lower == QStringLiteral("v")) return EditorRulerOrientation::vertical;
    if (lower == QStringLiteral("h")) return EditorRulerOrientation::horizontal;
    return std::nullopt;
}

void EditorCanvasView::keyPressEvent(QKeyEvent* event) {
    const auto key = macKey(event);
    // Repeats of the held key are swallowed whatever the tool is by now, so they don't reach the
    // parent after a tool switch in mid-hold.
    if (key && event->isAutoRepeat() && heldRulerKeyCode_ == key->keyCode) return;
    if (tool_ == EditorTool::ruler && key) {
        if (const auto orientation = rulerOrientation(event)) {
            if (event->isAutoRepeat()) return;
            // One orientation at a time: with V held, pressing H is consumed and changes nothing
            // until V is released.
            if (heldRulerOrientation_ || (key->modifierFlags & stoppingModifiers)) return;
            heldRulerOrientation_ = orientation;
            heldRulerKeyCode_ = key->keyCode;
            // The pointer may be at rest, so the preview is made at its present position without
            // waiting for a move event.
            if (window()) updateRulerPreview(*orientation, pointerViewPoint());
            return;
        }
    }
    // removeAnnotation stands last because it does the deleting: the session is touched only once
    // every other test has passed. If it returns false the key goes on to the base class.
    if (key && (key->keyCode == keyDelete || key->keyCode == keyForwardDelete) &&
        !(key->modifierFlags & stoppingModifiers) && !textEditor_ && hasSelection() &&
        session_->removeAnnotation(*selectedIndex_)) {
        // The index and the copies derived from it belong to the removed annotation, so they go
        // before the callbacks run and read the selection.
        selectedIndex_.reset();
        selectedAnnotation_.reset();
        activeResizeHandle_.reset();
        setDraft(std::nullopt);
        if (onChanged) onChanged();
        notifySelectionChanged();
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EditorCanvasView::keyReleaseEvent(QKeyEvent* event) {
    const auto key = macKey(event);
    if (event->isAutoRepeat()) {
        if (key && heldRulerKeyCode_ == key->keyCode) return;
        return QWidget::keyReleaseEvent(event);
    }
    // The key code is forgotten under any tool, otherwise a later repeat of that key would still
    // be swallowed.
    if (key && heldRulerKeyCode_ == key->keyCode) heldRulerKeyCode_.reset();
    // The orientation decides, so releasing H while V holds a vertical ruler leaves the preview
    // alone.
    if (tool_ == EditorTool::ruler && heldRulerOrientation_ && rulerOrientation(event) == heldRulerOrientation_) {
        heldRulerOrientation_.reset();
        setDraft(std::nullopt);
        rulerLegendMeasurement_.reset();
        update();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void EditorCanvasView::updateRulerPreview(EditorRulerOrientation orientation, Point v) {
    if (!session_) return;
    // Off the image only the draft and legend go. The held orientation stays, so the ruler is back
    // as soon as the pointer returns.
    if (!imageRect(*session_).contains(v)) {
        setDraft(std::nullopt);
        rulerLegendMeasurement_.reset();
        update();
        return;
    }
    const EditorAnnotation ruler =
        session_->makeRulerAnnotation(orientation, imagePoint(v, *session_), annotationColor_);
    setDraft(ruler);
    rulerLegendMeasurement_ = RulerMeasurement{orientation, ruler.rulerPixels().value_or(1)};
    update();
}

// Takes the point in view coordinates and measures afresh there, not from the draft. False means
// nothing was added, and mouseReleaseEvent then clears the preview. The held orientation is kept
// on success, so one hold of the key can place several rulers.
bool EditorCanvasView::commitRulerPreview(Point v) {
    if (!session_ || !heldRulerOrientation_) return false;
    if (!imageRect(*session_).contains(v)) return false;
    const EditorAnnotation ruler =
        session_->makeRulerAnnotation(*heldRulerOrientation_, imagePoint(v, *session_), annotationColor_);
    // A larger count after the add is the sign that the session accepted the ruler.
    const size_t n = session_->annotations().size();
    session_->add(ruler);
    if (session_->annotations().size() <= n) return false;
    selectLastAnnotation(false);
    if (onChanged) onChanged();
    return true;
}

} // namespace zentrope
