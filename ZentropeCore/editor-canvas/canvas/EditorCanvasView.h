#pragma once

// The editor's drawing surface: shows one edit session at a zoom and turns pointer and key input
// of the sixteen tools into edits of it. The canvas keeps only interaction state (the gesture,
// the live draft, the selection, two-click placements, the pending crop, the inline text field,
// the held ruler key); every change of the document goes through one EditSession operation.
//
// Geometry: annotations, gesture points and crop rectangles are image pixels with the origin at
// the bottom left. View points here are unflipped too (origin at the widget's bottom left); the
// conversion to Qt's top-left widget coordinates happens only at the edges of this class (events
// in, painting out). Main thread only.
//
// Painting keeps the rendered document (keyed by image identity, revision and the left-out
// index) and repaints only damaged parts of the widget; while a draft is live only the area the
// draft can change is rendered again, so a drag follows the pointer on large captures.

#include "EditSession.h"
#include "EditorAnnotation.h"
#include "EditorAnnotationClipboard.h"
#include "EditorClipboardCommand.h"
#include "EditorColor.h"
#include "EditorCopyTarget.h"
#include "EditorMagnifyConfiguration.h"
#include "EditorResizeHandle.h"
#include "EditorRulerOrientation.h"
#include "EditorInlineTextField.h"
#include "EditorTool.h"
#include "FoundLink.h"
#include "Geometry.h"
#include "ImageRef.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;
class QPainter;

namespace zentrope {


class EditorCanvasRenderCache;
class EditorLinkBubble;

class EditorCanvasView : public QWidget {
    Q_OBJECT
public:
    using Index = EditSession::Index;
    enum class MagnifyDragTarget { source, center };
    struct RulerMeasurement {
        EditorRulerOrientation orientation;
        std::int64_t pixels = 0;
    };

    explicit EditorCanvasView(QWidget* parent = nullptr);
    ~EditorCanvasView() override;

    // Attached session; the canvas does not own it, its owner keeps it alive while attached.
    void setSession(EditSession* session);
    EditSession* session() const { return session_; }

    EditorTool tool() const { return tool_; }
    void setTool(EditorTool tool);
    double zoom() const { return zoom_; }
    void setZoom(double zoom);

    void cancelInteraction();
    void refreshSelection();
    bool deselectAnnotation();
    void setAnnotationColor(const EditorColor& color);
    void setMagnifyConfiguration(const EditorMagnifyConfiguration& configuration);
    const EditorColor& annotationColor() const { return annotationColor_; }
    const EditorMagnifyConfiguration& magnifyConfiguration() const { return magnifyConfiguration_; }

    std::function<void()> onChanged;
    std::function<void(const EditorColor&, const EditorMagnifyConfiguration&, bool)> onSelectionChanged;
    std::function<void(EditorTool)> onToolChanged;
    std::function<void()> onMagnifyEditRequested;
    // Magnification and the pinch point in view points.
    std::function<void(double, Point)> onMagnify;
    std::function<void()> onHighlightMissed;
    std::function<void()> onEraseMissed;
    // Usage counting of the application ("spotlight", "step_numbers", …); unset counts nothing.
    std::function<void(const QString&)> countUsage;
    // Snaps a small highlight or erase rectangle to recognised words (the find controller's).
    std::function<std::optional<Rect>(const Rect&)> highlightSnapper;
    EditorAnnotationClipboard* annotationClipboard = &EditorAnnotationClipboard::shared();
    // Handed to the link bubble: asked before a found link is opened or copied, and without a
    // question before a drag or the X11 selection takes its address.
    std::function<bool()> mayUseLinks;
    std::function<bool()> withholdsLinks;

    const std::vector<Rect>& findMatches() const { return findMatches_; }
    void setFindMatches(std::vector<Rect> matches);

    // Found links (filled by the link controller) and the one under the pointer.
    struct HoveredLink {
        FoundLink link;
        Rect rect;
    };
    static constexpr double underlineHeightShare = 0.2;
    const std::vector<FoundLink>& foundLinks() const { return foundLinks_; }
    void setFoundLinks(std::vector<FoundLink> links);
    const std::optional<HoveredLink>& hoveredLink() const { return hoveredLink_; }
    EditorLinkBubble* linkBubble() const { return linkBubble_; }
    std::vector<HoveredLink> visibleLinkRects() const;
    std::optional<HoveredLink> link(Point viewPoint) const;
    Rect viewRect(const Rect& imageBox) const;
    void updateLinkHover(Point viewPoint);
    void updateLinkBubble();
    void hideLinkBubble();

    // Geometry (image pixels ↔ unflipped view points).
    Rect imageRect(const EditSession& session) const;
    Point imagePoint(Point viewPoint, const EditSession& session) const;
    // A widget position (Qt, top-left) clamped into the view, in image pixels.
    Point imagePoint(QPointF widgetPosition) const;
    Point viewPoint(QPointF widgetPosition) const;
    QRectF widgetRect(const Rect& viewRect) const;
    // The part of the canvas the scroll view shows, in view points; the whole canvas when it is
    // not on screen. Chrome that must be read (captions, the link bubble) stays inside it.
    Rect visibleViewRect() const;

    void selectLastAnnotation(bool keepTool = false);
    void notifySelectionChanged();
    void updateCursor();

    // Inline text.
    void beginTextEditing(Point anchor, Point bubbleCenter);
    void beginTextEditing(std::optional<Index> index, const QString& value, Point anchor, Point origin,
                          const EditorColor& color, double fontSize);
    void commitTextEditing();
    void cancelTextEditing();
    void updateTextEditorFrame();
    EditorInlineTextField* textEditor() const { return textEditor_; }

    // Crop.
    static const QString& cropCaption();
    // Where the crop's size label and (for a pending crop) its caption are drawn, in view points.
    std::vector<Rect> cropLabelRects() const;
    // What the next click of the text or magnify tool does; empty for other tools.
    QString placementCaption() const;
    // Where placementCaption() is drawn, in view points.
    std::optional<Rect> placementCaptionRect() const;
    bool handleCropKey(QKeyEvent* event);
    void applyPendingCrop();
    const std::optional<Rect>& pendingCrop() const { return pendingCrop_; }
    const std::optional<Rect>& cropDragRect() const { return cropDragRect_; }

    // Clipboard commands and snapped marks.
    bool handles(EditorClipboardCommand command, bool textInputFocused) const;
    EditorCopyTarget copyTarget(bool textInputFocused) const;
    void perform(EditorClipboardCommand command, bool textInputFocused);
    void commitHighlight(Point from, Point to);
    void commitErase(Point from, Point to);
    std::optional<Rect> drawnOrSnappedRect(Point from, Point to) const;

    // Ruler.
    void updateRulerPreview(EditorRulerOrientation orientation, Point viewPoint);
    bool commitRulerPreview(Point viewPoint);
    std::optional<EditorRulerOrientation> rulerOrientation(QKeyEvent* event) const;

    std::optional<EditorAnnotation> makeAnnotation(Point start, Point end) const;
    EditorAnnotation makeMagnifyAnnotation(Point anchor, Point center) const;
    std::optional<EditorResizeHandle> resizeHandle(Point point, const EditorAnnotation& annotation) const;
    std::optional<MagnifyDragTarget> magnifyMoveTarget(Point point, const EditorAnnotation& annotation) const;

    // Read access for the owner and tests.
    std::optional<Index> selectedIndex() const { return selectedIndex_; }
    const std::optional<EditorAnnotation>& draft() const { return draft_; }
    const std::optional<RulerMeasurement>& rulerLegendMeasurement() const { return rulerLegendMeasurement_; }
    std::optional<EditorRulerOrientation> heldRulerOrientation() const { return heldRulerOrientation_; }
    std::optional<Point> pendingTextAnchor() const { return pendingTextAnchor_; }
    std::optional<Point> pendingMagnifyAnchor() const { return pendingMagnifyAnchor_; }

    // The canvas painted the plain way, without any cache, for comparisons.
    void setCachingEnabled(bool enabled);

    static QColor backdropColour();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    bool hasSelection() const;
    const EditorAnnotation* selected() const;
    void dismissTextEditor();
    void resetPointerState();
    void press(QMouseEvent* event, int clickCount);
    void dragSelection(Point current);
    void releaseSelection(Point current, Point start);
    void commitShape();
    void placeStep(Point center);
    void placeMagnifier(Point center);
    void count(const QString& feature);
    bool commitMark(const std::optional<Rect>& rect, bool highlight);
    void setDraft(std::optional<EditorAnnotation> draft);
    // Marks the view points an annotation (image pixels) covers, with its chrome, as damaged.
    void damage(const std::optional<EditorAnnotation>& annotation);
    void damageImageRect(const Rect& rect);
    bool paste();
    void drawCropOverlay(QPainter& painter, const Rect& imageRect);
    void drawRulerLegend(QPainter& painter);
    void drawPlacementCaption(QPainter& painter);
    void drawCaption(QPainter& painter, const Rect& label, const QString& text);
    void drawFoundLinks(QPainter& painter);
    Point pointerViewPoint() const;

    EditSession* session_ = nullptr;
    EditorTool tool_ = EditorTool::select;
    double zoom_ = 1;
    std::vector<Rect> findMatches_;
    std::vector<FoundLink> foundLinks_;
    std::optional<HoveredLink> hoveredLink_;
    EditorLinkBubble* linkBubble_ = nullptr;
    EditorColor annotationColor_;
    EditorMagnifyConfiguration magnifyConfiguration_;
    std::optional<EditorRulerOrientation> heldRulerOrientation_;
    std::optional<std::uint32_t> heldRulerKeyCode_;
    std::optional<RulerMeasurement> rulerLegendMeasurement_;
    std::optional<Point> startPoint_;
    std::optional<Point> lastPoint_;
    std::optional<EditorAnnotation> draft_;
    std::optional<Rect> pendingCrop_;
    std::optional<Rect> cropDragRect_;
    std::optional<Index> selectedIndex_;
    std::optional<EditorAnnotation> selectedAnnotation_;
    std::optional<EditorResizeHandle> activeResizeHandle_;
    std::optional<MagnifyDragTarget> magnifyDragTarget_;
    std::optional<Point> dragOrigin_;
    QPointer<EditorInlineTextField> textEditor_;
    std::optional<Index> textEditingIndex_;
    std::optional<Point> textEditingAnchor_;
    std::optional<Point> textEditingOrigin_;
    std::optional<double> textEditingFontSize_;
    std::optional<EditorColor> textEditingColor_;
    std::optional<Point> pendingTextAnchor_;
    std::optional<Point> pendingTextCursor_;
    std::optional<Point> pendingMagnifyAnchor_;
    std::optional<Point> pendingMagnifyCursor_;
    bool pressed_ = false;
    std::unique_ptr<EditorCanvasRenderCache> cache_;
};

} // namespace zentrope
