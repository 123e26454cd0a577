// Cut, copy, paste and duplicate of annotations, and the highlight and erase commits that snap
// small strokes to recognised words.

#include "EditorCanvasView.h"

#include "EditorClipboardRouting.h"
#include "EditorInlineTextField.h"

#include <QCursor>

#include <cmath>

namespace zentrope {

// An open inline text field counts as text input even when the caller passes false, so both this
// test and copyTarget answer for the field first.
bool EditorCanvasView::handles(EditorClipboardCommand command, bool textInputFocused) const {
    return EditorClipboardRouting::canvasHandles(command, hasSelection(), !annotationClipboard->isEmpty(),
                                                 textInputFocused || textEditor_);
}

EditorCopyTarget EditorCanvasView::copyTarget(bool textInputFocused) const {
    return EditorCopyTargets::resolve(textInputFocused || textEditor_, hasSelection());
}

// Copy, cut and duplicate dereference the selection without a check of their own; they count on
// handles to refuse them when nothing is selected.
void EditorCanvasView::perform(EditorClipboardCommand command, bool textInputFocused) {
    if (!handles(command, textInputFocused) || !session_) return;
    switch (command) {
    case EditorClipboardCommand::copy: annotationClipboard->store(*selected()); return;
    case EditorClipboardCommand::cut: {
        // Copied before the removal, since selected() points at the annotation being taken out. It
        // is stored only once the removal has succeeded, so a failed cut leaves the clipboard as
        // it was.
        const EditorAnnotation removed = *selected();
        if (!session_->removeAnnotation(*selectedIndex_)) return;
        annotationClipboard->store(removed);
        // The index and the annotation are cleared together: after the removal the old index would
        // name another annotation or none.
        selectedIndex_.reset();
        selectedAnnotation_.reset();
        if (onChanged) onChanged();
        update();
        return;
    }
    case EditorClipboardCommand::paste: paste(); return;
    case EditorClipboardCommand::duplicate: {
        // The count before and after tells whether anything was added: 3 before and 3 after means
        // no copy was made, and the selection stays.
        const size_t n = session_->annotations().size();
        session_->duplicateAnnotation(*selectedIndex_);
        if (session_->annotations().size() <= n) return;
        selectLastAnnotation(false);
        if (onChanged) onChanged();
        return;
    }
    }
}

// Needs a session, which perform checks first. The pointer's position goes from global to widget
// to view to image coordinates, and the result is true only if the number of annotations grew.
bool EditorCanvasView::paste() {
    const QPointF local = mapFromGlobal(QCursor::pos().toPointF());
    const Point view = window() ? viewPoint(local) : Point{width() / 2.0, height() / 2.0};
    const size_t n = session_->annotations().size();
    session_->paste(*annotationClipboard, imagePoint(view, *session_));
    if (session_->annotations().size() <= n) return false;
    selectLastAnnotation(false);
    if (onChanged) onChanged();
    return true;
}

// The stroke may run in any direction: from (10, 4) to (3, 9) gives origin (3, 4), 7 wide and 5
// high. Being under 6 on one side is enough to send it to the snapper, and without a snapper it
// counts as missed.
std::optional<Rect> EditorCanvasView::drawnOrSnappedRect(Point from, Point to) const {
    const Rect rect(std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x), std::abs(to.y - from.y));
    if (rect.width() >= 6 && rect.height() >= 6) return rect;
    if (!highlightSnapper) return std::nullopt;
    return highlightSnapper(rect);
}

void EditorCanvasView::commitHighlight(Point from, Point to) {
    if (!session_) return;
    commitMark(drawnOrSnappedRect(from, to), true);
}

void EditorCanvasView::commitErase(Point from, Point to) {
    if (!session_) return;
    commitMark(drawnOrSnappedRect(from, to), false);
}

// The caller must have checked the session. No rectangle means a miss, which is reported through
// the callback for that tool.
bool EditorCanvasView::commitMark(const std::optional<Rect>& rect, bool highlight) {
    if (!rect) {
        const auto& missed = highlight ? onHighlightMissed : onEraseMissed;
        if (missed) missed();
        return false;
    }
    const size_t n = session_->annotations().size();
    const Rect r = rect->standardized();
    // An empty rectangle adds nothing, so the count below stays the same and the result is false,
    // without the missed callback.
    if (!r.isEmpty()) {
        if (highlight) session_->add(EditorAnnotation::Highlight{r, annotationColor_});
        else session_->add(EditorAnnotation::Erase{r});
    }
    if (session_->annotations().size() <= n) return false;
    count(highlight ? QStringLiteral("find_highlight") : QStringLiteral("smart_erase"));
    selectLastAnnotation(true);
    if (onChanged) onChanged();
    return true;
}

} // namespace zentrope
