/*
 * Holds an image with its editable marks, in pixels counted from the bottom left, and an undo
 * history of whole snapshots. Edits to marks change a copy of the list and hand it to
 * commitAnnotations, which fits the canvas around capture and marks and shifts both to the new
 * origin. Append, crop and frame changes set the state themselves. On each of these paths the old
 * state is recorded after the last check that can fail and before the first change, so a refused
 * edit leaves no undo step. Rendering leaves the stored state untouched.
 */
#include "EditSession.h"

#include "ImageSizeLimits.h"
#include "ZentropePreferencesStore.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {

// A bottom-left rectangle of a bitmap `height` rows tall as Qt's top-down rectangle.
QRectF topDown(const Rect& r, double height) { return {r.minX(), height - r.maxY(), r.width(), r.height()}; }

// None for a rectangle that misses the image, or that has no place at all (a coordinate that
// is not finite), which would otherwise fail every render of the session.
std::optional<Rect> clippedToImage(const Rect& rect, double width, double height) {
    if (!ImageSizeLimits::hasFiniteEdges(rect)) return std::nullopt;
    // For a 400 by 300 image, a rectangle at (380, 290) of size 50 by 50 becomes 20 by 10.
    const Rect clipped = rect.standardized().intersected({0, 0, width, height});
    if (clipped.isNull() || clipped.isEmpty()) return std::nullopt;
    return clipped;
}

// A mark that covers pixels of an area (a redaction above all) keeps only the part inside the
// frame, so it never grows the canvas back beyond the crop; other marks stay whole. A mark
// that paints nothing inside the frame is dropped.
std::optional<EditorAnnotation> keptThroughCrop(const EditorAnnotation& annotation, const Rect& frame) {
    // Whether a mark survives is decided by its bounds, while the clip below works on the
    // rectangle stored in the mark.
    const Rect painted = annotation.bounds().standardized().intersected(frame);
    if (painted.isNull() || painted.isEmpty()) return std::nullopt;
    auto clip = [&](Rect& rect) { rect = rect.standardized().intersected(frame); };
    EditorAnnotation::Value value = annotation.value();
    std::visit(
        [&]<typename T>(T& mark) {
            using namespace std;
            if constexpr (is_same_v<T, EditorAnnotation::Redact> || is_same_v<T, EditorAnnotation::Blur> ||
                          is_same_v<T, EditorAnnotation::Erase> || is_same_v<T, EditorAnnotation::Highlight> ||
                          is_same_v<T, EditorAnnotation::Spotlight>)
                clip(mark.rect);
        },
        value);
    // Moves the mark into the coordinates of the cropped canvas: with a frame starting at (50,
    // 100), a mark at (60, 120) lands at (10, 20).
    return EditorAnnotation(std::move(value)).translated({-frame.minX(), -frame.minY()});
}

std::vector<EditorAnnotation> annotationsThroughCrop(const std::vector<EditorAnnotation>& annotations,
                                                     const Rect& frame) {
    std::vector<EditorAnnotation> kept;
    for (const EditorAnnotation& annotation : annotations) {
        if (auto moved = keptThroughCrop(annotation, frame)) kept.push_back(std::move(*moved));
    }
    return kept;
}

QImage newCanvas(QSize size) {
    QImage canvas(size, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared. It is null when the allocation
    // failed, which callers check.
    if (!canvas.isNull()) canvas.fill(Qt::transparent);
    return canvas;
}

} // namespace

EditSession::EditSession(const ActiveCapture& capture, const std::vector<Rect>& redactions,
                         const std::vector<Rect>& markers, std::optional<RedactionStyle> redactionStyle)
    : image_(capture.image()),
      captureBounds_{0, 0, double(capture.image()->width()), double(capture.image()->height())},
      extensionBackgroundColor_(EditorImageRenderer::dominantColor(capture.image())),
      redactionStyle_(redactionStyle ? *redactionStyle : ZentropePreferencesStore::standard().redactionStyle()) {
    const double width = image_->width(), height = image_->height();
    // These marks go straight into the list without a history entry, so undo cannot remove them.
    // Redactions come first, which puts the markers above them in the hit-test order.
    for (const Rect& rect : redactions) {
        if (const auto clipped = clippedToImage(rect, width, height)) annotations_.push_back(EditorAnnotation::Redact{*clipped});
    }
    for (const Rect& rect : markers) {
        if (const auto clipped = clippedToImage(rect, width, height))
            annotations_.push_back(EditorAnnotation::Rectangle{*clipped, EditorColor::accent(), 5});
    }
}

Size EditSession::size() const { return {double(image_->width()), double(image_->height())}; }

Rect EditSession::canvasRect() const { return {0, 0, double(image_->width()), double(image_->height())}; }

EditorImageRenderer EditSession::renderer() const {
    return EditorImageRenderer{image_, extensionBackgroundColor_, redactionStyle_};
}

// Counts on from the largest number, not from how many steps there are: steps 1 and 3 give 4, and
// a session without steps gives 1.
std::int64_t EditSession::nextStepNumber() const {
    std::int64_t largest = 0;
    for (const EditorAnnotation& annotation : annotations_) {
        if (const auto* step = annotation.as<EditorAnnotation::Step>()) largest = std::max(largest, step->number);
    }
    return largest + 1;
}

// MARK: - History

EditSession::Snapshot EditSession::currentSnapshot() const {
    // The extension colour and the redaction style are not part of a snapshot, so undo and redo
    // leave them alone.
    return {image_, annotations_, captureBounds_, frameConfiguration_};
}

void EditSession::restore(Snapshot snapshot) {
    image_ = std::move(snapshot.image);
    annotations_ = std::move(snapshot.annotations);
    captureBounds_ = snapshot.captureBounds;
    frameConfiguration_ = snapshot.frameConfiguration;
}

// Call this before changing any member, since it stores the state as it stands. A new edit also
// ends the redo branch.
void EditSession::recordCurrentState() {
    undoStack_.push_back(currentSnapshot());
    redoStack_.clear();
    ++revision_;
}

bool EditSession::undo() {
    if (undoStack_.empty()) return false;
    Snapshot snapshot = std::move(undoStack_.back());
    undoStack_.pop_back();
    // The current state has to be saved for redo before restore overwrites it.
    redoStack_.push_back(currentSnapshot());
    restore(std::move(snapshot));
    // The revision counts up here as well; it does not return to the number the restored state
    // once had.
    ++revision_;
    return true;
}

bool EditSession::redo() {
    if (redoStack_.empty()) return false;
    Snapshot snapshot = std::move(redoStack_.back());
    redoStack_.pop_back();
    undoStack_.push_back(currentSnapshot());
    restore(std::move(snapshot));
    ++revision_;
    return true;
}

// MARK: - Commit and canvas normalisation

std::optional<Rect> EditSession::normalisedImageBounds(const std::vector<EditorAnnotation>& annotations) const {
    using ImageSizeLimits::hasFiniteEdges;
    if (!hasFiniteEdges(captureBounds_)) return std::nullopt;
    // Starts from the capture's area, not from the present canvas. Removing a mark that had
    // stretched the canvas therefore lets it shrink again, but not below the capture.
    Rect r = captureBounds_;
    for (const EditorAnnotation& annotation : annotations) {
        const Rect content = annotation.contentBounds().standardized();
        if (!hasFiniteEdges(content)) return std::nullopt;
        r = r.united(content);
        // Two finite rectangles can still unite into one whose width or height overflows, so the
        // running result is checked each time.
        if (!hasFiniteEdges(r)) return std::nullopt;
    }
    const double x = std::floor(r.minX()), y = std::floor(r.minY());
    // Rounds outwards to whole pixels. Edges at -3.2 and 400 give x = -4 and a width of 404, and
    // neither side falls below 1.
    const Rect b{x, y, std::max(std::ceil(r.maxX()) - x, 1.0), std::max(std::ceil(r.maxY()) - y, 1.0)};
    if (!hasFiniteEdges(b)) return std::nullopt;
    return b;
}

std::optional<EditSession::CanvasState> EditSession::normalisedState(std::vector<EditorAnnotation> annotations) const {
    const auto bounds = normalisedImageBounds(annotations);
    if (!bounds) return std::nullopt;
    const auto pixelSize = ImageSizeLimits::renderablePixelSize(*bounds);
    if (!pixelSize) return std::nullopt;
    // When the bounds equal the canvas, the same image reference is handed back.
    // EditorLinkController compares these references, so a mark drawn inside the canvas does not
    // cause another read for links.
    if (*bounds == canvasRect()) return CanvasState{image_, captureBounds_, std::move(annotations)};

    QImage canvas = newCanvas(*pixelSize);
    if (canvas.isNull()) return std::nullopt;
    const double newWidth = pixelSize->width(), newHeight = pixelSize->height();
    // The part of the old canvas that remains, and then its place in the new one. If a 400 by 300
    // canvas grows 50 pixels to the left, kept stays at x = 0 and placed starts at x = 50.
    const Rect kept = bounds->intersected(canvasRect()).integral();
    const Rect placed = kept.offsetBy(-bounds->minX(), -bounds->minY());
    {
        QPainter painter(&canvas);
        const QColor fill = extensionBackgroundColor_.toQColor();
        // Only the area around the old canvas is filled. Filling everything first would put this
        // colour behind transparent pixels of the image.
        auto fillStrip = [&](const Rect& strip) {
            if (!strip.isEmpty()) painter.fillRect(topDown(strip, newHeight), fill);
        };
        if (!kept.isNull() && kept.width() >= 1 && kept.height() >= 1) {
            if (placed.minX() > 0) fillStrip({0, 0, placed.minX(), newHeight});
            if (placed.maxX() < newWidth) fillStrip({placed.maxX(), 0, newWidth - placed.maxX(), newHeight});
            // The side strips run the full height, so the lower and upper strips span only the
            // width between them and no corner is painted twice.
            if (placed.minY() > 0) fillStrip({placed.minX(), 0, placed.width(), placed.minY()});
            if (placed.maxY() < newHeight) fillStrip({placed.minX(), placed.maxY(), placed.width(), newHeight - placed.maxY()});
        } else {
            painter.fillRect(QRectF(0, 0, newWidth, newHeight), fill);
        }
        // The old image is drawn whole at its shifted place. Where the canvas shrinks, the painter
        // cuts off what falls outside.
        const Rect old = canvasRect().offsetBy(-bounds->minX(), -bounds->minY());
        painter.drawImage(topDown(old, newHeight).topLeft(), *image_);
    }

    const Rect movedCapture = captureBounds_.offsetBy(-bounds->minX(), -bounds->minY());
    if (!ImageSizeLimits::hasFiniteEdges(movedCapture)) return std::nullopt;
    const Size shift{-bounds->minX(), -bounds->minY()};
    // Marks take the same shift as the pixels and the capture area, so they stay on the same spot
    // of the picture.
    for (EditorAnnotation& annotation : annotations) annotation = annotation.translated(shift);
    return CanvasState{makeImageRef(std::move(canvas)), movedCapture, std::move(annotations)};
}

bool EditSession::commitAnnotations(std::vector<EditorAnnotation> annotations) {
    // All the work that can fail happens on copies in here, so returning false leaves the session
    // as it was.
    auto state = normalisedState(std::move(annotations));
    if (!state) return false;
    recordCurrentState();
    image_ = std::move(state->image);
    captureBounds_ = state->captureBounds;
    annotations_ = std::move(state->annotations);
    return true;
}

// MARK: - Edits

std::expected<void, EditSessionError> EditSession::append(const ActiveCapture& capture) {
    const QImage& added = *capture.image();
    const std::int64_t width = std::max<std::int64_t>(image_->width(), added.width());
    // Added in 64 bits, so that two large heights cannot overflow before the size limit is
    // checked.
    const std::int64_t height = std::int64_t(image_->height()) + added.height();
    if (!ImageSizeLimits::isRenderable(width, height))
        return std::unexpected(EditSessionError::compositionTooLarge(width, height));
    QImage canvas = newCanvas(QSize(int(width), int(height)));
    if (canvas.isNull()) return std::unexpected(EditSessionError::compositionAllocationFailed());
    {
        QPainter painter(&canvas);
        // Bottom-left placement: the new capture in the bottom rows, the old canvas right above.
        painter.drawImage(QPointF(0, double(height - added.height())), added);
        painter.drawImage(QPointF(0, 0), *image_);
    }
    recordCurrentState();
    const double addedHeight = added.height();
    image_ = makeImageRef(std::move(canvas));
    // The origin is at the bottom left, so putting pixels underneath raises everything already
    // there by the added height. The capture area then grows to include the new capture, which
    // keeps later edits from cutting it away.
    for (EditorAnnotation& annotation : annotations_) annotation = annotation.translated({0, addedHeight});
    captureBounds_ = captureBounds_.offsetBy(0, addedHeight).united({0, 0, double(added.width()), addedHeight});
    return {};
}

void EditSession::add(const EditorAnnotation& annotation) { place(annotation); }

// Places the whole list as a single undo step, or none of it when the resulting canvas is refused.
// Marks with empty bounds are skipped, and a list with nothing else in it changes nothing.
bool EditSession::add(const std::vector<EditorAnnotation>& annotations) {
    std::vector<EditorAnnotation> list = annotations_;
    const size_t before = list.size();
    for (const EditorAnnotation& annotation : annotations) {
        if (!annotation.bounds().isEmpty()) list.push_back(annotation);
    }
    if (list.size() == before) return false;
    return commitAnnotations(std::move(list));
}

bool EditSession::place(const EditorAnnotation& annotation) {
    if (annotation.bounds().isEmpty()) return false;
    std::vector<EditorAnnotation> list = annotations_;
    list.push_back(annotation);
    return commitAnnotations(std::move(list));
}

bool EditSession::removeAnnotation(Index index) {
    if (!isIndexInside(index)) return false;
    std::vector<EditorAnnotation> list = annotations_;
    list.erase(list.begin() + index);
    // Later marks move down by one index. The canvas may shrink too, if this mark was what
    // stretched it.
    return commitAnnotations(std::move(list));
}

bool EditSession::replaceAnnotation(Index index, const EditorAnnotation& annotation) {
    // The index is checked first because the comparison reads the element. An equal mark is
    // refused so that it does not leave an undo step without effect.
    if (!isIndexInside(index) || annotations_[size_t(index)] == annotation) return false;
    std::vector<EditorAnnotation> list = annotations_;
    list[size_t(index)] = annotation;
    return commitAnnotations(std::move(list));
}

bool EditSession::updateText(Index index, const QString& value) {
    if (!isIndexInside(index)) return false;
    const auto* text = annotations_[size_t(index)].as<EditorAnnotation::Text>();
    if (!text) return false;
    const QString trimmed = value.trimmed();
    // Empty text is refused rather than treated as a deletion, and a change in the surrounding
    // spaces alone does not count as an edit.
    if (trimmed.isEmpty() || trimmed == text->value) return false;
    EditorAnnotation::Text updated = *text;
    updated.value = trimmed;
    return replaceAnnotation(index, updated);
}

bool EditSession::recolourAnnotation(Index index, const EditorColor& color) {
    if (!isIndexInside(index)) return false;
    const auto recoloured = annotations_[size_t(index)].recoloured(color);
    return recoloured && replaceAnnotation(index, *recoloured);
}

bool EditSession::updateMagnify(Index index, const EditorMagnifyConfiguration& configuration) {
    if (!isIndexInside(index)) return false;
    const auto* magnify = annotations_[size_t(index)].as<EditorAnnotation::Magnify>();
    if (!magnify) return false;
    if (magnify->sourceDiameter == configuration.sourceDiameter && magnify->zoom == configuration.zoom) return false;
    EditorAnnotation::Magnify updated = *magnify;
    updated.sourceDiameter = configuration.sourceDiameter;
    updated.zoom = configuration.zoom;
    return replaceAnnotation(index, updated);
}

void EditSession::resizeAnnotation(Index index, EditorResizeHandle handle, Point point) {
    if (!isIndexInside(index)) return;
    if (const auto resized = annotations_[size_t(index)].resized(handle, point)) replaceAnnotation(index, *resized);
}

void EditSession::moveAnnotation(Index index, Size offset) {
    if (!isIndexInside(index) || (offset.width == 0 && offset.height == 0)) return;
    // The index stays valid after the commit, but coordinates may not. If content starting at x =
    // 10 moves by -30, the canvas grows 20 pixels to the left and every mark is shifted by 20,
    // this one ending at 0.
    replaceAnnotation(index, annotations_[size_t(index)].translated(offset));
}

bool EditSession::moveMagnifySource(Index index, Size offset) {
    if (!isIndexInside(index)) return false;
    const auto moved = annotations_[size_t(index)].movedMagnifySource(offset);
    return moved && replaceAnnotation(index, *moved);
}

bool EditSession::moveMagnifyCenter(Index index, Size offset) {
    if (!isIndexInside(index)) return false;
    const auto moved = annotations_[size_t(index)].movedMagnifyCenter(offset);
    return moved && replaceAnnotation(index, *moved);
}

EditorAnnotation EditSession::placedCopy(const EditorAnnotation& annotation, Size offset) const {
    const Rect content = annotation.contentBounds();
    const Size canvas = size();
    // Limits the offset so that the copy stays on the canvas: on a width of 400, content from 350
    // to 390 with an offset of 20 moves by only 10. The limits are rounded inwards to 1/1024, so a
    // rounding error cannot push the copy past the edge and grow the canvas. The lower limit is
    // applied last, so content wider than the canvas is aligned with the left edge.
    const double dx = std::max(std::min(offset.width, std::floor((canvas.width - content.maxX()) * 1024) / 1024),
                               std::ceil(-content.minX() * 1024) / 1024);
    const double dy = std::max(std::min(offset.height, std::floor((canvas.height - content.maxY()) * 1024) / 1024),
                               std::ceil(-content.minY() * 1024) / 1024);
    EditorAnnotation copy = annotation.translated({dx, dy});
    if (const auto* step = copy.as<EditorAnnotation::Step>()) {
        EditorAnnotation::Step renumbered = *step;
        // A copy of step 1 among steps 1, 2 and 3 becomes step 4, so numbers do not repeat.
        renumbered.number = nextStepNumber();
        copy = renumbered;
    }
    return copy;
}

bool EditSession::paste(const EditorAnnotationClipboard& clipboard, Point point) {
    const auto& held = clipboard.annotation();
    if (!held) return false;
    const Rect content = held->contentBounds();
    // Centres the content on the point before the limits apply: content centred at (60, 40) and a
    // point at (100, 100) give an offset of (40, 60).
    return place(placedCopy(*held, {point.x - content.midX(), point.y - content.midY()}));
}

bool EditSession::duplicateAnnotation(Index index) {
    if (!isIndexInside(index)) return false;
    const double step = EditorAnnotationClipboard::cascadeStep;
    // The y axis points up, so the negative step puts the copy to the right and below.
    return place(placedCopy(annotations_[size_t(index)], {step, -step}));
}

bool EditSession::crop(const Rect& topLeftRect) {
    const Rect r = topLeftRect.standardized().intersected(canvasRect()).integral();
    // An undefined coordinate survives the intersection; it must not reach the bitmap copy.
    if (!ImageSizeLimits::hasFiniteEdges(r) || r.width() < 1 || r.height() < 1) return false;
    // Copies the bare image without the marks painted in, so the kept marks remain editable.
    QImage cropped = image_->copy(QRect(int(r.minX()), int(r.minY()), int(r.width()), int(r.height())));
    if (cropped.isNull()) return false;
    // The crop's frame in the canvas's bottom-left pixels; every kept mark moves with it.
    const Rect frame{r.minX(), double(image_->height()) - r.maxY(), r.width(), r.height()};
    std::vector<EditorAnnotation> kept = annotationsThroughCrop(annotations_, frame);
    recordCurrentState();
    // The whole crop now counts as capture, including any extension area inside it, so later edits
    // do not shrink the canvas below this size.
    captureBounds_ = {0, 0, double(cropped.width()), double(cropped.height())};
    image_ = makeImageRef(std::move(cropped));
    annotations_ = std::move(kept);
    return true;
}

void EditSession::setFrameConfiguration(const ShareReadyFrameConfiguration& configuration) {
    if (configuration == frameConfiguration_) return;
    recordCurrentState();
    frameConfiguration_ = configuration;
}

// MARK: - Queries and rendering

std::optional<EditSession::Index> EditSession::annotationIndex(Point point) const {
    std::optional<Index> topmostSpotlight;
    // Walks from the last mark, the topmost, to the first. The index must be signed, so that the
    // loop ends at -1 and an empty list is not entered.
    for (Index i = Index(annotations_.size()) - 1; i >= 0; --i) {
        const EditorAnnotation& annotation = annotations_[size_t(i)];
        if (!annotation.contains(point)) continue;
        if (!annotation.isSpotlight()) return i;
        // A spotlight is remembered but does not end the search, so a mark lying beneath it can
        // still be picked. It is returned only when nothing else contains the point.
        if (!topmostSpotlight) topmostSpotlight = i;
    }
    return topmostSpotlight;
}

ImageRef EditSession::renderedImage(std::optional<Index> excluding) const {
    if (ImageRef rendered = renderer().renderedImage(annotations_, canvasRect(), excluding)) return rendered;
    return redactedFallback();
}

// Stands in when the full render fails: the image with each redaction as a solid black area and no
// other marks. The excluded index is not passed on, so that mark is covered too if it is a
// redaction.
ImageRef EditSession::redactedFallback() const {
    QImage fallback = image_->convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (fallback.isNull()) return nullptr;
    QPainter painter(&fallback);
    // Writes the black over the pixels instead of blending it with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const double height = fallback.height();
    for (const EditorAnnotation& annotation : annotations_) {
        const auto* redact = annotation.as<EditorAnnotation::Redact>();
        if (!redact) continue;
        const Rect covered = redact->rect.standardized().intersected(canvasRect()).integral();
        if (ImageSizeLimits::hasFiniteEdges(covered) && !covered.isEmpty())
            painter.fillRect(topDown(covered, height), Qt::black);
    }
    // The painter must let go of the image before the image is moved away.
    painter.end();
    return makeImageRef(std::move(fallback));
}

std::optional<EditorImagePreview> EditSession::previewImage(std::optional<Index> replacing,
                                                            const EditorAnnotation& annotation) const {
    std::vector<EditorAnnotation> list = annotations_;
    if (replacing) {
        if (!isIndexInside(*replacing)) return std::nullopt;
        list[size_t(*replacing)] = annotation;
    } else {
        list.push_back(annotation);
    }
    // The preview covers the canvas as it would be after a commit, which may begin at negative
    // coordinates. The bounds are returned with the picture so that the caller can place it.
    const auto bounds = normalisedImageBounds(list);
    if (!bounds) return std::nullopt;
    ImageRef rendered = renderer().renderedImage(list, *bounds, std::nullopt);
    if (!rendered) return std::nullopt;
    return EditorImagePreview{std::move(rendered), *bounds};
}

ImageRef EditSession::unframedOutputImage() const {
    // Unlike renderedImage there is no fallback here: a failed render gives null, and outputImage
    // passes that on without framing.
    return renderer().renderedImage(annotations_, canvasRect(), std::nullopt);
}

ImageRef EditSession::outputImage() const {
    ImageRef rendered = unframedOutputImage();
    if (!rendered) return nullptr;
    return frameConfiguration_.render(rendered);
}

} // namespace zentrope
