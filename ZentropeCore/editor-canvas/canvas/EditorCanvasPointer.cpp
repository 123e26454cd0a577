// The pointer side of the canvas: press, drag, release and plain moves for every tool.

#include "EditorCanvasView.h"

#include "EditorCropSelection.h"
#include "EditorInlineTextField.h"
#include "EditorRulerMetrics.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {

// Measured in view points, not image pixels, so the needed hand movement is the same at every
// zoom.
constexpr double dragThreshold = 4;
constexpr double newLineWidth = 5;
constexpr double newBlurRadius = 12;

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

// Box shapes get a normalised rect, so any drag direction works: from (50, 40) to (10, 70) gives
// origin (10, 40) and size 40 by 30. Arrow and line keep a and b in drag order. Tools that don't
// draw by a plain drag give nullopt.
std::optional<EditorAnnotation> EditorCanvasView::makeAnnotation(Point a, Point b) const {
    const Rect rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    const EditorColor& color = annotationColor_;
    switch (tool_) {
    case EditorTool::rectangle: return EditorAnnotation::Rectangle{rect, color, newLineWidth};
    case EditorTool::ellipse: return EditorAnnotation::Ellipse{rect, color, newLineWidth};
    case EditorTool::arrow: return EditorAnnotation::Arrow{a, b, color, newLineWidth};
    case EditorTool::line: return EditorAnnotation::Line{a, b, color, newLineWidth};
    case EditorTool::spotlight: return EditorAnnotation::Spotlight{rect};
    case EditorTool::highlight: return EditorAnnotation::Highlight{rect, color};
    case EditorTool::redact: return EditorAnnotation::Redact{rect};
    case EditorTool::blur: return EditorAnnotation::Blur{rect, newBlurRadius};
    case EditorTool::erase: return EditorAnnotation::Erase{rect};
    default: return std::nullopt;
    }
}

EditorAnnotation EditorCanvasView::makeMagnifyAnnotation(Point anchor, Point center) const {
    return EditorAnnotation::Magnify{anchor, center, magnifyConfiguration_.sourceDiameter, magnifyConfiguration_.zoom,
                                     annotationColor_, newLineWidth};
}

// Works in image coordinates. A ruler's label, grown by 8 on each side, is tested before the
// handle points and so wins where they overlap.
std::optional<EditorResizeHandle> EditorCanvasView::resizeHandle(Point p, const EditorAnnotation& annotation) const {
    if (const auto* ruler = annotation.as<EditorAnnotation::Ruler>()) {
        const auto pixels = annotation.rulerPixels().value_or(1);
        const Size size = EditorRulerMetrics::labelSize(pixels);
        if (Rect(ruler->labelOrigin, size).insetBy(-8, -8).contains(p)) return EditorResizeHandle::label;
    }
    // Dividing by the zoom keeps the reach at 8 view points when zoomed out: at zoom 0.5 it is 16
    // image pixels. Zoomed in it stops shrinking at 6, so at zoom 2 the result is 6, not 4.
    const double tolerance = std::max(8 / zoom_, 6.0);
    for (const auto& handle : annotation.resizeHandlePoints())
        if (distance(handle.point, p) <= tolerance) return handle.handle;
    return std::nullopt;
}

// Tests two discs, the source first, so the source wins where they overlap. With a source diameter
// of 40, line width 5 and zoom 2, the margin is 10, the source is hit within 30 of its anchor and
// the lens within 50 of its center.
std::optional<EditorCanvasView::MagnifyDragTarget>
EditorCanvasView::magnifyMoveTarget(Point p, const EditorAnnotation& annotation) const {
    const auto* magnify = annotation.as<EditorAnnotation::Magnify>();
    if (!magnify) return std::nullopt;
    const double e = std::max(magnify->sourceDiameter, 1.0);
    const double margin = std::max(2 * magnify->lineWidth, 8.0);
    if (distance(p, magnify->anchor) <= e / 2 + margin) return MagnifyDragTarget::source;
    // The lower bounds keep a magnifier with a tiny or zero zoom grabbable.
    const double f = std::max(std::max(magnify->zoom, 0.01) * e, 1.0);
    if (distance(p, magnify->center) <= f / 2 + margin) return MagnifyDragTarget::center;
    return std::nullopt;
}

// Clears what belongs to one press. The selected index, the pending text and magnifier anchors,
// the pending crop and the held ruler orientation survive, because they outlast a click.
void EditorCanvasView::resetPointerState() {
    startPoint_.reset();
    lastPoint_.reset();
    setDraft(std::nullopt);
    selectedAnnotation_.reset();
    cropDragRect_.reset();
    activeResizeHandle_.reset();
    magnifyDragTarget_.reset();
    dragOrigin_.reset();
    update();
}

void EditorCanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        // startPoint_ is empty when the press was not taken up, for example one outside the image
        // with the select tool. Such a drag does nothing.
        if (textEditor_ || !startPoint_ || !session_) return;
        const Point c = imagePoint(event->position());
        lastPoint_ = c;
        switch (tool_) {
        case EditorTool::select: dragSelection(c); break;
        case EditorTool::freehand: {
            std::vector<Point> points;
            // The draft itself holds the stroke so far. The first move has no freehand draft yet
            // and starts from the press point, so the stroke begins where the button went down.
            if (draft_ && draft_->is<EditorAnnotation::Freehand>())
                points = draft_->as<EditorAnnotation::Freehand>()->points;
            else points = {*startPoint_};
            points.push_back(c);
            setDraft(EditorAnnotation::Freehand{std::move(points), annotationColor_, newLineWidth});
            break;
        }
        case EditorTool::text: break;
        // A magnifier is placed by two clicks, so dragging shows no shape.
        case EditorTool::magnify: setDraft(std::nullopt); break;
        case EditorTool::ruler:
            if (heldRulerOrientation_) updateRulerPreview(*heldRulerOrientation_, viewPoint(event->position()));
            break;
        case EditorTool::crop:
            cropDragRect_ = EditorCropSelection::dragRect(*startPoint_, c, session_->size());
            update();
            break;
        default: setDraft(makeAnnotation(*startPoint_, c)); break;
        }
        return;
    }
    // From here on the left button is up: the move only updates the cursor, hover and previews.
    updateCursor();
    updateLinkHover(viewPoint(event->position()));
    if (heldRulerOrientation_) updateRulerPreview(*heldRulerOrientation_, viewPoint(event->position()));
    // After the first click of a two-click tool the pointer is tracked, so the repaint can follow
    // it until the second click.
    if (tool_ == EditorTool::text && pendingTextAnchor_) {
        pendingTextCursor_ = imagePoint(event->position());
        update();
    } else if (tool_ == EditorTool::magnify && pendingMagnifyAnchor_) {
        pendingMagnifyCursor_ = imagePoint(event->position());
        update();
    }
    QWidget::mouseMoveEvent(event);
}

// Changes only the draft; the session is updated in releaseSelection. Each step starts again from
// the copy taken at the press and the full distance since then, so moves don't add up.
void EditorCanvasView::dragSelection(Point c) {
    if (!selectedAnnotation_ || !dragOrigin_) return;
    const Point view = Point{imageRect(*session_).minX() + c.x * zoom_, imageRect(*session_).minY() + c.y * zoom_};
    // The threshold is measured on the clamped pointer in view points, as the press was.
    if (distance(view, *dragOrigin_) < dragThreshold) return;
    if (activeResizeHandle_) {
        setDraft(selectedAnnotation_->resized(*activeResizeHandle_, c));
        return;
    }
    const Size d{c.x - startPoint_->x, c.y - startPoint_->y};
    // Without a magnifier target the whole annotation moves. Otherwise only the grabbed end does.
    if (!magnifyDragTarget_) setDraft(selectedAnnotation_->translated(d));
    else if (*magnifyDragTarget_ == MagnifyDragTarget::source) setDraft(selectedAnnotation_->movedMagnifySource(d));
    else setDraft(selectedAnnotation_->movedMagnifyCenter(d));
}

void EditorCanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    press(event, 1);
}

void EditorCanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    // Qt delivers the second press of a double click as this event in place of a press event, so
    // it has to go through press as well.
    press(event, 2);
}

// Sets up the state that the moves and the release read: start point, drag origin, selection and
// what was grabbed. The release ends by clearing it through resetPointerState.
void EditorCanvasView::press(QMouseEvent* event, int clickCount) {
    pressed_ = true;
    hideLinkBubble();
    // A click during text editing only ends the editing. No start point is set, so it doesn't also
    // select or draw.
    if (textEditor_) {
        commitTextEditing();
        pressed_ = false;
        return;
    }
    if (!session_) return;
    const Point v = viewPoint(event->position());
    // With the select tool a press beside the image returns before the selection is touched, so
    // the selection stays.
    if (tool_ == EditorTool::select && !imageRect(*session_).contains(v)) return;
    activateWindow();
    setFocus(Qt::MouseFocusReason);
    const Point p = imagePoint(event->position());
    startPoint_ = lastPoint_ = p;
    // Built from p in the same way as the point in dragSelection, so a pointer that hasn't moved
    // measures a distance of zero.
    dragOrigin_ = Point{imageRect(*session_).minX() + p.x * zoom_, imageRect(*session_).minY() + p.y * zoom_};
    // Kept for the comparison at the end, which tells a new selection from a press on the one
    // already selected.
    const auto previous = selectedIndex_;
    if (tool_ != EditorTool::select) {
        selectedIndex_.reset();
        selectedAnnotation_.reset();
        activeResizeHandle_.reset();
        magnifyDragTarget_.reset();
    } else {
        const auto hit = session_->annotationIndex(p);
        // Only text reacts to the double click. On any other kind the code falls through and
        // treats it as a plain press.
        if (clickCount == 2 && hit) {
            const auto* text = session_->annotations()[size_t(*hit)].as<EditorAnnotation::Text>();
            if (text) {
                selectedIndex_ = hit;
                selectedAnnotation_ = session_->annotations()[size_t(*hit)];
                notifySelectionChanged();
                beginTextEditing(hit, text->value, text->anchor, text->origin, text->color, text->fontSize);
                return;
            }
        }
        // The handles of the present selection come before the hit test, so a handle can be
        // grabbed even where it lies over another annotation.
        if (const EditorAnnotation* current = selected()) {
            if (auto handle = resizeHandle(p, *current)) {
                // The selection stays what it was: no report.
                activeResizeHandle_ = handle;
                selectedAnnotation_ = *current;
                update();
                return;
            }
        }
        activeResizeHandle_.reset();
        // A press on empty image area has no hit, so this also deselects.
        selectedIndex_ = hit;
        selectedAnnotation_.reset();
        if (const EditorAnnotation* current = selected()) {
            selectedAnnotation_ = *current;
            // A ruler's label can be dragged by the very press that selects the ruler. Other
            // handles need the annotation to be selected beforehand.
            if (current->is<EditorAnnotation::Ruler>() && resizeHandle(p, *current) == EditorResizeHandle::label)
                activeResizeHandle_ = EditorResizeHandle::label;
            magnifyDragTarget_ = magnifyMoveTarget(p, *current);
        } else {
            magnifyDragTarget_.reset();
        }
        update();
    }
    notifySelectionChanged();
    // Asked for here only when this press changed the selection. A click on a magnifier already
    // selected is dealt with in releaseSelection.
    if (selectedIndex_ != previous && selectedAnnotation_ && selectedAnnotation_->is<EditorAnnotation::Magnify>() &&
        onMagnifyEditRequested)
        onMagnifyEditRequested();
}

// Commits the gesture for the current tool and then resets the pointer state. The reset must come
// last, since the commit functions read the draft, the drag copy and the grabbed handle.
void EditorCanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    if (!textEditor_ && session_ && startPoint_) {
        const Point c = imagePoint(event->position());
        const Point s = *startPoint_;
        switch (tool_) {
        case EditorTool::select: releaseSelection(c, s); break;
        case EditorTool::rectangle:
        case EditorTool::ellipse:
        case EditorTool::arrow:
        case EditorTool::line:
        case EditorTool::freehand:
        case EditorTool::spotlight:
        case EditorTool::redact:
        case EditorTool::blur: commitShape(); break;
        case EditorTool::text:
            // Text takes two clicks: the first stores the anchor, the second opens the editor with
            // that anchor and its own point. The magnifier below follows the same pattern.
            if (!pendingTextAnchor_) {
                pendingTextAnchor_ = pendingTextCursor_ = s;
                update();
            } else {
                beginTextEditing(*pendingTextAnchor_, s);
            }
            break;
        case EditorTool::stepNumber: placeStep(s); break;
        case EditorTool::highlight: commitHighlight(s, c); break;
        case EditorTool::erase: commitErase(s, c); break;
        case EditorTool::magnify:
            if (!pendingMagnifyAnchor_) {
                pendingMagnifyAnchor_ = pendingMagnifyCursor_ = s;
                update();
            } else {
                placeMagnifier(s);
            }
            break;
        case EditorTool::ruler:
            // After a failed commit the legend has to be cleared here, because resetPointerState
            // doesn't touch it.
            if (heldRulerOrientation_ && !commitRulerPreview(viewPoint(event->position()))) {
                setDraft(std::nullopt);
                rulerLegendMeasurement_.reset();
                update();
            }
            break;
        case EditorTool::crop:
            // If the drag yields no rect, an earlier pending crop is left as it was.
            if (auto rect = EditorCropSelection::pendingRect(s, c, session_->size())) pendingCrop_ = rect;
            break;
        }
    }
    resetPointerState();
}

// A resize passes the release point itself, a move passes the offset from press to release. The
// kind of move follows the magnifier target chosen at the press.
void EditorCanvasView::releaseSelection(Point c, Point s) {
    if (!selectedIndex_) return;
    const Index index = *selectedIndex_;
    if (activeResizeHandle_) {
        session_->resizeAnnotation(index, *activeResizeHandle_, c);
    } else {
        const Size d{c.x - s.x, c.y - s.y};
        if (!magnifyDragTarget_) session_->moveAnnotation(index, d);
        else if (*magnifyDragTarget_ == MagnifyDragTarget::source) session_->moveMagnifySource(index, d);
        else session_->moveMagnifyCenter(index, d);
    }
    if (onChanged) onChanged();
    // No draft means the pointer never went past the drag threshold, so this was a click and the
    // magnifier's editing is requested.
    if (!draft_ && selectedAnnotation_ && selectedAnnotation_->is<EditorAnnotation::Magnify>() &&
        onMagnifyEditRequested)
        onMagnifyEditRequested();
}

void EditorCanvasView::commitShape() {
    // A click without a drag leaves no draft and adds nothing.
    if (!draft_) return;
    const Rect bounds = draft_->bounds().standardized();
    if (bounds.width() < 2 && bounds.height() < 2) return;
    const size_t n = session_->annotations().size();
    const bool spotlight = draft_->isSpotlight();
    session_->add(*draft_);
    // No growth means the session refused the shape, so it is neither counted nor selected nor
    // reported.
    if (session_->annotations().size() <= n) return;
    if (spotlight) count(QStringLiteral("spotlight"));
    selectLastAnnotation(false);
    if (onChanged) onChanged();
}

void EditorCanvasView::placeStep(Point center) {
    const Size size = session_->size();
    // The step is 4.5% of the image's shorter side, held between 28 and 96. An 800 pixel side
    // gives 36, a 300 pixel side 13.5 and so 28, a 3000 pixel side 135 and so 96.
    const double diameter = std::clamp(0.045 * std::min(size.width, size.height), 28.0, 96.0);
    const size_t n = session_->annotations().size();
    session_->add(EditorAnnotation::Step{session_->nextStepNumber(), center, diameter, annotationColor_});
    if (session_->annotations().size() <= n) return;
    selectLastAnnotation(true);
    if (onChanged) onChanged();
    count(QStringLiteral("step_numbers"));
}

// Needs a pending anchor, which it reads before clearing it. The anchor is cleared even if the
// session refuses the magnifier, so the next click starts a new one.
void EditorCanvasView::placeMagnifier(Point center) {
    const EditorAnnotation magnifier = makeMagnifyAnnotation(*pendingMagnifyAnchor_, center);
    pendingMagnifyAnchor_.reset();
    pendingMagnifyCursor_.reset();
    const size_t n = session_->annotations().size();
    session_->add(magnifier);
    // A refused magnifier changes nothing: no selection, no tool switch, no report, no count.
    if (session_->annotations().size() <= n) {
        update();
        return;
    }
    count(QStringLiteral("magnify"));
    selectLastAnnotation(false);
    if (onChanged) onChanged();
}

} // namespace zentrope
