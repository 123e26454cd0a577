/*
 * Holds the canvas's interaction state together: it attaches a session, switches tools, tracks the
 * selection and converts between widget, view and image coordinates. Pointer positions are flipped
 * to a bottom-left origin, then shifted and scaled into image pixels; drawing rectangles take the
 * reverse path. The selection is an index into the session's annotations plus a copy of the
 * selected one, so the copy has to be read again after each edit. Cancelling the interaction is
 * the common reset used by tool and session changes, which is why anything to be selected must be
 * set after it.
 */
#include "EditorCanvasView.h"

#include "EditorCanvasRenderCache.h"
#include "EditorInlineTextField.h"
#include "ZentropeLocalisation.h"

#include <QCursor>
#include <QMoveEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>

namespace zentrope {

EditorCanvasView::EditorCanvasView(QWidget* parent)
    : QWidget(parent), annotationColor_(EditorColor::accent()), cache_(std::make_unique<EditorCanvasRenderCache>()) {
    setFocusPolicy(Qt::StrongFocus);
    // Delivers move events with no button held, which hovering needs.
    setMouseTracking(true);
    // Qt no longer clears the background before painting, so the paint code has to cover the whole
    // damaged area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(L("Editable capture canvas"));
    setAccessibleDescription(
        L("Image editing canvas. Select an annotation tool and use the pointer or keyboard to edit the capture."));
    updateCursor();
}

// Defined here because the header only forward-declares the render cache, and the unique pointer
// needs the complete type to delete it.
EditorCanvasView::~EditorCanvasView() = default;

void EditorCanvasView::setCachingEnabled(bool enabled) {
    // Enabling starts with an empty cache even if one already exists; a null pointer means
    // painting without one.
    cache_ = enabled ? std::make_unique<EditorCanvasRenderCache>() : nullptr;
    update();
}

// MARK: geometry

Rect EditorCanvasView::imageRect(const EditSession& session) const {
    const Size size = session.size();
    const double w = size.width * zoom_, h = size.height * zoom_;
    // Centres an image smaller than the widget and pins a larger one to 0. In a widget 800 wide,
    // an image of 300 at zoom 2 is 600 wide and starts at 100; at zoom 3 it is 900 wide and starts
    // at 0 instead of -50.
    return Rect(std::max(0.0, (width() - w) / 2), std::max(0.0, (height() - h) / 2), w, h);
}

Point EditorCanvasView::imagePoint(Point viewPoint, const EditSession& session) const {
    const Rect rect = imageRect(session);
    return Point{(viewPoint.x - rect.minX()) / zoom_, (viewPoint.y - rect.minY()) / zoom_};
}

Point EditorCanvasView::viewPoint(QPointF widgetPosition) const {
    return Point{widgetPosition.x(), height() - widgetPosition.y()};
}

// Clamps to the widget, not to the image, so a point in the margin around a centred image still
// falls outside it: with the image starting at 100 and zoom 2, a pointer at x -20 is clamped to 0
// and gives -50.
Point EditorCanvasView::imagePoint(QPointF widgetPosition) const {
    if (!session_) return Point{};
    Point p = viewPoint(widgetPosition);
    p.x = std::clamp(p.x, 0.0, double(width()));
    p.y = std::clamp(p.y, 0.0, double(height()));
    return imagePoint(p, *session_);
}

QRectF EditorCanvasView::widgetRect(const Rect& viewRect) const {
    const Rect r = viewRect.standardized();
    // The top edge in Qt's coordinates is the rectangle's upper edge measured from the top: in a
    // widget 600 high, a view rectangle from y 100 to 150 starts at 450.
    return QRectF(r.minX(), height() - r.maxY(), r.width(), r.height());
}

Rect EditorCanvasView::visibleViewRect() const {
    QRect shown = visibleRegion().boundingRect();
    if (shown.isEmpty()) shown = rect();
    // Adds the height to the top because QRect's own bottom() is one pixel less than the true
    // edge.
    return Rect(shown.left(), height() - (shown.top() + shown.height()), shown.width(), shown.height());
}

// Scrolling moves the canvas inside its viewport: chrome pinned to the visible part moves with it.
void EditorCanvasView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (hoveredLink_) updateLinkBubble();
    else if (pendingCrop_ || cropDragRect_ || !placementCaption().isEmpty()) update();
}

Point EditorCanvasView::pointerViewPoint() const { return viewPoint(mapFromGlobal(QCursor::pos().toPointF())); }

// MARK: tool, zoom, session

void EditorCanvasView::setTool(EditorTool tool) {
    // Leaving the text tool with a field open keeps the typed text; every other switch discards
    // the interaction, including an open field. The tool is set before the commit so that the
    // commit does not see the text tool and switch to select by itself.
    if (textEditor_ && tool != EditorTool::text) {
        tool_ = tool;
        commitTextEditing();
    } else {
        tool_ = tool;
        cancelInteraction();
    }
    // Set again so the requested tool stands even if a callback run by the branch above chose
    // another.
    tool_ = tool;
    updateCursor();
    hideLinkBubble();
    if (tool_ == EditorTool::ruler) setFocus(Qt::OtherFocusReason);
    if (onToolChanged) onToolChanged(tool_);
    update();
}

void EditorCanvasView::setZoom(double zoom) {
    zoom_ = zoom;
    // An open text field is scaled and moved along with the image; without one this does nothing.
    updateTextEditorFrame();
    hideLinkBubble();
    update();
}

// Text still being typed is thrown away, not committed to either session. The default colour and
// magnifier settings are restored before the cancel, because the cancel reports them through the
// selection callback.
void EditorCanvasView::setSession(EditSession* session) {
    session_ = session;
    annotationColor_ = EditorColor::accent();
    magnifyConfiguration_ = EditorMagnifyConfiguration();
    findMatches_.clear();
    cancelInteraction();
    update();
}

void EditorCanvasView::setFindMatches(std::vector<Rect> matches) {
    findMatches_ = std::move(matches);
    update();
}

void EditorCanvasView::cancelInteraction() {
    dismissTextEditor();
    pendingTextAnchor_.reset();
    pendingTextCursor_.reset();
    pendingMagnifyAnchor_.reset();
    pendingMagnifyCursor_.reset();
    pendingCrop_.reset();
    cropDragRect_.reset();
    startPoint_.reset();
    lastPoint_.reset();
    draft_.reset();
    selectedIndex_.reset();
    selectedAnnotation_.reset();
    activeResizeHandle_.reset();
    magnifyDragTarget_.reset();
    heldRulerOrientation_.reset();
    rulerLegendMeasurement_.reset();
    // Comes after the selection is cleared, so listeners receive the canvas defaults rather than
    // the old annotation's values.
    notifySelectionChanged();
    dragOrigin_.reset();
}

// MARK: selection

bool EditorCanvasView::hasSelection() const { return selected() != nullptr; }

// Returns null when the index no longer fits the session's list. The pointer leads into that list,
// so it must not be kept across an edit.
const EditorAnnotation* EditorCanvasView::selected() const {
    if (!session_ || !selectedIndex_) return nullptr;
    const auto& annotations = session_->annotations();
    if (*selectedIndex_ < 0 || *selectedIndex_ >= Index(annotations.size())) return nullptr;
    return &annotations[size_t(*selectedIndex_)];
}

// Reports the selected annotation's colour, or the canvas colour when there is no selection or the
// annotation has none. Magnifier settings come from the selection only if it is a magnifier.
void EditorCanvasView::notifySelectionChanged() {
    if (!onSelectionChanged) return;
    const EditorAnnotation* annotation = selected();
    const EditorColor color = annotation && annotation->color() ? *annotation->color() : annotationColor_;
    EditorMagnifyConfiguration configuration = magnifyConfiguration_;
    bool isMagnifier = false;
    if (annotation) {
        if (const auto* magnify = annotation->as<EditorAnnotation::Magnify>()) {
            configuration = EditorMagnifyConfiguration(magnify->sourceDiameter, magnify->zoom);
            isMagnifier = true;
        }
    }
    onSelectionChanged(color, configuration, isMagnifier);
}

// Brings the canvas back in line after the document has changed elsewhere. A pending crop that no
// longer fits is dropped, such as one reaching x 500 on an image now 400 wide. The selection is
// kept by index, so it follows whatever annotation now stands there.
void EditorCanvasView::refreshSelection() {
    if (pendingCrop_) {
        const Size size = session_ ? session_->size() : Size{};
        if (!Rect(0, 0, size.width, size.height).contains(pendingCrop_->standardized())) pendingCrop_.reset();
    }
    if (const EditorAnnotation* annotation = selected()) {
        selectedAnnotation_ = *annotation;
    } else {
        selectedIndex_.reset();
        selectedAnnotation_.reset();
    }
    notifySelectionChanged();
    update();
}

bool EditorCanvasView::deselectAnnotation() {
    // False tells the caller that nothing was deselected; an open text field also blocks it.
    if (!selectedIndex_ || textEditor_) return false;
    selectedIndex_.reset();
    selectedAnnotation_.reset();
    activeResizeHandle_.reset();
    magnifyDragTarget_.reset();
    notifySelectionChanged();
    update();
    return true;
}

void EditorCanvasView::selectLastAnnotation(bool keepTool) {
    if (!session_ || session_->annotations().empty()) return;
    // Done before selecting, because the tool switch clears the selection.
    if (!keepTool) setTool(EditorTool::select);
    selectedIndex_ = Index(session_->annotations().size()) - 1;
    selectedAnnotation_ = session_->annotations().back();
    notifySelectionChanged();
    if (selectedAnnotation_->is<EditorAnnotation::Magnify>() && onMagnifyEditRequested) onMagnifyEditRequested();
    update();
}

// The colour becomes the default for later marks in every case. If the selected annotation takes
// it, an open field follows only when it edits that same annotation; otherwise any open field
// takes the colour, which its commit then uses for a new text.
void EditorCanvasView::setAnnotationColor(const EditorColor& color) {
    annotationColor_ = color;
    const auto applyToField = [&] {
        textEditingColor_ = color;
        if (textEditor_) {
            QPalette palette = textEditor_->palette();
            palette.setColor(QPalette::Text, color.toQColor());
            textEditor_->setPalette(palette);
        }
    };
    if (session_ && selectedIndex_ && session_->recolourAnnotation(*selectedIndex_, color)) {
        if (const EditorAnnotation* annotation = selected()) selectedAnnotation_ = *annotation;
        if (textEditingIndex_ && textEditingIndex_ == selectedIndex_) applyToField();
        if (onChanged) onChanged();
        update();
        return;
    }
    if (textEditor_) applyToField();
    update();
}

void EditorCanvasView::setMagnifyConfiguration(const EditorMagnifyConfiguration& configuration) {
    magnifyConfiguration_ = configuration;
    // The settings are kept as the default even when there is no selection or the session does not
    // apply them; only an applied change is reported.
    if (session_ && selectedIndex_ && session_->updateMagnify(*selectedIndex_, configuration)) {
        if (const EditorAnnotation* annotation = selected()) selectedAnnotation_ = *annotation;
        if (onChanged) onChanged();
    }
    update();
}

void EditorCanvasView::updateCursor() {
    switch (tool_) {
    case EditorTool::text:
    case EditorTool::stepNumber:
    case EditorTool::spotlight:
    case EditorTool::magnify:
    case EditorTool::ruler: setCursor(Qt::CrossCursor); break;
    case EditorTool::highlight:
    case EditorTool::erase: setCursor(Qt::IBeamCursor); break;
    default: setCursor(Qt::ArrowCursor); break;
    }
}

void EditorCanvasView::count(const QString& feature) {
    if (countUsage) countUsage(feature);
}

// MARK: events that are not pointer or keys

void EditorCanvasView::enterEvent(QEnterEvent* event) {
    updateCursor();
    QWidget::enterEvent(event);
}

void EditorCanvasView::leaveEvent(QEvent* event) {
    setCursor(Qt::ArrowCursor);
    hideLinkBubble();
    QWidget::leaveEvent(event);
}

void EditorCanvasView::wheelEvent(QWheelEvent* event) {
    // Ctrl+wheel is how a mouse pinches on the desktop: one step is a magnification of 0.1.
    if (session_ && onMagnify && (event->modifiers() & Qt::ControlModifier) && event->angleDelta().y() != 0) {
        // A usual wheel step is 120 units, so 120 / 1200 gives 0.1 and a finer step of 30 gives
        // 0.025; turning back gives negative values. A wheel without Ctrl goes to the base class,
        // which leaves it for the parent to scroll.
        onMagnify(event->angleDelta().y() / 1200.0, viewPoint(event->position()));
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

bool EditorCanvasView::event(QEvent* event) {
    // QWidget has no separate handler for native gestures, so trackpad pinches are picked out here
    // and passed to the same callback as Ctrl+wheel.
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture && session_ && onMagnify) {
            onMagnify(gesture->value(), viewPoint(gesture->position()));
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace zentrope
