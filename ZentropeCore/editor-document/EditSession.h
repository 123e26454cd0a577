#pragma once

// The editor's document: one canvas image, the annotations drawn over it in order (last on top),
// the share-ready frame, and a full-snapshot undo and redo history without a depth limit.
//
// Every annotation edit replaces the whole list and normalises the canvas, so that the canvas
// always spans the captured pixels plus every annotation's content: a mark dragged outside grows
// the canvas (new area in the capture's dominant colour) and moving it back shrinks it again.
// Every change pushes one snapshot of the previous state, empties the redo stack and raises the
// revision; an edit that changes nothing, or would break the image size limits, records nothing.
//
// Geometry is in canvas pixels, origin at the bottom left, y upwards, except the rectangle given
// to crop(), whose origin is the top left. Snapshots share the images they hold (ImageRef), so a
// step costs a copy of the annotation list, not of the bitmap. Main thread only.

#include "ActiveCapture.h"
#include "EditSessionError.h"
#include "EditorAnnotation.h"
#include "EditorAnnotationClipboard.h"
#include "EditorColor.h"
#include "EditorImagePreview.h"
#include "EditorImageRenderer.h"
#include "EditorMagnifyConfiguration.h"
#include "EditorResizeHandle.h"
#include "EditorRulerOrientation.h"
#include "Geometry.h"
#include "ImageRef.h"
#include "RedactionStyle.h"
#include "ShareReadyFrameConfiguration.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

namespace zentrope {

class EditSession {
public:
    using Index = std::int64_t;

    // The capture's image becomes the canvas. Redaction and marker rectangles are clipped to the
    // image (those outside it are dropped) and become redact and accent rectangle annotations.
    // Without a style, the user's redaction setting applies. No step is recorded.
    explicit EditSession(const ActiveCapture& capture, const std::vector<Rect>& redactions = {},
                         const std::vector<Rect>& markers = {},
                         std::optional<RedactionStyle> redactionStyle = std::nullopt);

    EditSession(const EditSession&) = delete;
    EditSession& operator=(const EditSession&) = delete;

    const ImageRef& image() const { return image_; }
    const std::vector<EditorAnnotation>& annotations() const { return annotations_; }
    const ShareReadyFrameConfiguration& frameConfiguration() const { return frameConfiguration_; }
    std::int64_t revision() const { return revision_; }
    // The part of the canvas that holds captured pixels.
    const Rect& captureBounds() const { return captureBounds_; }
    const EditorColor& extensionBackgroundColor() const { return extensionBackgroundColor_; }
    RedactionStyle redactionStyle() const { return redactionStyle_; }

    Size size() const;
    EditorImageRenderer renderer() const;
    bool canUndo() const { return !undoStack_.empty(); }
    bool canRedo() const { return !redoStack_.empty(); }
    // A session opened with redactions or markers counts as edited.
    bool hasEdits() const { return !undoStack_.empty() || !annotations_.empty(); }
    // One more than the largest step number (1 without steps).
    std::int64_t nextStepNumber() const;

    // Stacks another capture below the canvas, left-aligned.
    std::expected<void, EditSessionError> append(const ActiveCapture& capture);

    // Annotations whose bounds are empty are ignored.
    void add(const EditorAnnotation& annotation);
    bool add(const std::vector<EditorAnnotation>& annotations);
    bool removeAnnotation(Index index);
    // Text annotations only; the value is trimmed and must not be empty or unchanged.
    bool updateText(Index index, const QString& value);
    bool recolourAnnotation(Index index, const EditorColor& color);
    bool updateMagnify(Index index, const EditorMagnifyConfiguration& configuration);
    void resizeAnnotation(Index index, EditorResizeHandle handle, Point point);
    void moveAnnotation(Index index, Size offset);
    bool moveMagnifySource(Index index, Size offset);
    bool moveMagnifyCenter(Index index, Size offset);
    // Places a copy of the held annotation with its content centred on the point.
    bool paste(const EditorAnnotationClipboard& clipboard, Point point);
    // Places a copy offset 12 pixels right and 12 down.
    bool duplicateAnnotation(Index index);
    // The annotation moved by the offset, limited so that it stays on the canvas where it fits;
    // a copied step takes the next step number.
    EditorAnnotation placedCopy(const EditorAnnotation& annotation, Size offset) const;
    // The rectangle has its origin at the top left (row 0 is the top row). Annotations move
    // with the cut-out: those that paint nothing inside it are dropped, and area marks
    // (redact, blur, erase, highlight, spotlight) are cut to it. One step; undo restores both.
    bool crop(const Rect& topLeftRect);
    void setFrameConfiguration(const ShareReadyFrameConfiguration& configuration);
    bool undo();
    bool redo();

    // The topmost annotation under the point, preferring any mark over a spotlight above it.
    std::optional<Index> annotationIndex(Point point) const;
    // A ruler snapped to the run of like-coloured pixels under the point; not added.
    EditorAnnotation makeRulerAnnotation(EditorRulerOrientation orientation, Point point, const EditorColor& color,
                                         double lineWidth = 3) const;

    // Every annotation but the excluded one over the canvas. When rendering fails the result is
    // the canvas with every redaction covered in opaque black, never the bare canvas; null only
    // when not even that bitmap can be made.
    ImageRef renderedImage(std::optional<Index> excluding = std::nullopt) const;
    // The list with the annotation appended (no index) or put in place of the element at the
    // index, rendered over its normalised bounds; the session does not change.
    std::optional<EditorImagePreview> previewImage(std::optional<Index> replacing,
                                                   const EditorAnnotation& annotation) const;
    // The final image with the share-ready frame; null when rendering fails.
    ImageRef outputImage() const;
    ImageRef unframedOutputImage() const;

private:
    struct Snapshot {
        ImageRef image;
        std::vector<EditorAnnotation> annotations;
        Rect captureBounds;
        ShareReadyFrameConfiguration frameConfiguration;
    };

    struct CanvasState {
        ImageRef image;
        Rect captureBounds;
        std::vector<EditorAnnotation> annotations;
    };

    Rect canvasRect() const;
    bool isIndexInside(Index index) const { return index >= 0 && index < Index(annotations_.size()); }
    std::optional<Rect> normalisedImageBounds(const std::vector<EditorAnnotation>& annotations) const;
    std::optional<CanvasState> normalisedState(std::vector<EditorAnnotation> annotations) const;
    bool commitAnnotations(std::vector<EditorAnnotation> annotations);
    bool replaceAnnotation(Index index, const EditorAnnotation& annotation);
    bool place(const EditorAnnotation& annotation);
    void recordCurrentState();
    Snapshot currentSnapshot() const;
    void restore(Snapshot snapshot);
    ImageRef redactedFallback() const;

    std::pair<Point, Point> rulerEndpoints(EditorRulerOrientation orientation, Point point) const;
    std::vector<double> rulerColourChanges(EditorRulerOrientation orientation, std::int64_t lower,
                                           std::int64_t upper, std::int64_t orthogonal) const;

    ImageRef image_;
    std::vector<EditorAnnotation> annotations_;
    ShareReadyFrameConfiguration frameConfiguration_;
    std::vector<Snapshot> undoStack_;
    std::vector<Snapshot> redoStack_;
    std::int64_t revision_ = 0;
    Rect captureBounds_;
    EditorColor extensionBackgroundColor_;
    RedactionStyle redactionStyle_;
};

} // namespace zentrope
