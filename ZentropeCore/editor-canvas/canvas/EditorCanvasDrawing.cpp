// How the canvas paints itself: backdrop, the rendered document or the live draft, find marks,
// placement previews, the bubble behind the inline field, the selection, the crop overlay and
// the ruler legend. Overlays that belong to the picture are drawn in image space; chrome that
// must stay crisp is drawn in view points.

#include "EditorCanvasView.h"

#include "Appearance.h"
#include "EditorCanvasRenderCache.h"
#include "EditorCropSelection.h"
#include "EditorInlineTextField.h"
#include "EditorRulerLegend.h"
#include "NamedColor.h"
#include "RasterEffects.h"
#include "ZentropeLocalisation.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zentrope {

namespace {

// In view points, so the handles keep their size at every zoom.
constexpr double handleSize = 8;

// Captions and the legend are measured and drawn in separate steps; both must use this font or the
// text would not fit its box.
QFont chromeFont() {
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

// Image space: origin at the image's bottom-left corner, one unit per pixel, y upwards.
void useImageSpace(QPainter& painter, const QRectF& imageWidgetRect, double zoom) {
    // The negative vertical scale turns y over. With the image's left at 20, its bottom at 300 and
    // zoom 2, image point (10, 5) lands on widget point (40, 290). The painter stays changed, so
    // callers save and restore around this.
    painter.translate(imageWidgetRect.left(), imageWidgetRect.bottom());
    painter.scale(zoom, -zoom);
}

// A soft shadow below the image where the backdrop shows around it; drawn as layered fills, not
// blurred, so it costs nothing on large captures.
void drawImageShadow(QPainter& painter, const QRectF& imageWidgetRect) {
    constexpr int steps = 12;
    painter.save();
    painter.setPen(Qt::NoPen);
    const QRectF shadow = imageWidgetRect.translated(0, 6);
    // From the widest layer, 24 points out, to the narrowest, 2 points out. Each has an alpha of 6
    // out of 255 (255 × 0.28 / 12, rounded); they add up where they overlap, so the shadow is
    // darkest near the image and fades outwards.
    for (int i = steps; i >= 1; --i) {
        const double grow = i * 2.0;
        painter.setBrush(QColor(0, 0, 0, int(std::round(255 * 0.28 / steps))));
        painter.drawRoundedRect(shadow.adjusted(-grow, -grow, grow, grow), grow, grow);
    }
    painter.restore();
}

} // namespace

QColor EditorCanvasView::backdropColour() {
    const double white = platform::Appearance::current().isDark() ? 0.105 : 0.89;
    return QColor::fromRgbF(float(white), float(white), float(white), 1);
}

// An equal draft returns early and repaints nothing.
void EditorCanvasView::setDraft(std::optional<EditorAnnotation> draft) {
    if (draft == draft_) return;
    // A gesture's start and end change the selection chrome and what is left out: all of it.
    const bool whole = !draft || !draft_ || !session_ ||
                       !EditorCanvasRenderCache::rendersInPart(*session_, selectedIndex_, *draft);
    // The old draft's area must be marked before the assignment overwrites it, and the new one's
    // after; otherwise a moved draft would leave its former picture behind.
    if (!whole) damage(draft_);
    draft_ = std::move(draft);
    if (whole) update();
    else damage(draft_);
}

void EditorCanvasView::damage(const std::optional<EditorAnnotation>& annotation) {
    if (annotation) damageImageRect(EditorCanvasRenderCache::reach(*annotation));
}

// Takes image coordinates. With the image at (10, 20) in the view and zoom 2, the rectangle (5, 5,
// 30 × 10) becomes (20, 30, 60 × 20) and, grown by 12 on each side, (8, 18, 84 × 44).
void EditorCanvasView::damageImageRect(const Rect& rect) {
    if (!session_) return;
    const Rect image = imageRect(*session_);
    const Rect r = rect.standardized();
    // Bounds that are not finite cannot be turned into whole widget pixels, so the whole canvas is
    // repainted.
    if (!std::isfinite(r.minX()) || !std::isfinite(r.maxX()) || !std::isfinite(r.minY()) || !std::isfinite(r.maxY()))
        return update();
    const Rect view(image.minX() + r.minX() * zoom_, image.minY() + r.minY() * zoom_, r.width() * zoom_,
                    r.height() * zoom_);
    // The selection outline and handles reach a few points past the bounds.
    update(widgetRect(view.insetBy(-12, -12)).toAlignedRect());
}

// Paints from back to front: what comes later covers what came before. Each part restores the
// painter, so its pen, clip and transform do not reach the next.
void EditorCanvasView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRect(event->rect());
    // The backdrop is painted even without a session, so an empty canvas is still filled.
    painter.fillRect(event->rect(), backdropColour());
    if (!session_) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);

    const Rect image = imageRect(*session_);
    const QRectF imageWidget = widgetRect(image);
    const EditorImageRenderer renderer = session_->renderer();
    const Size size = session_->size();
    const Rect canvas(0, 0, size.width, size.height);

    // Skipped when the image covers the whole widget, where no shadow could show.
    if (!imageWidget.contains(QRectF(rect()))) drawImageShadow(painter, imageWidget);

    // The document, or the document with the draft in place of the selection.
    bool draftDrawn = false;
    {
        painter.save();
        useImageSpace(painter, imageWidget, zoom_);
        // With a draft, the selected annotation is left out because the draft stands in for it.
        // Otherwise the one whose text is being edited is left out, since the inline field and its
        // bubble show it.
        const std::optional<Index> excluding = draft_ ? selectedIndex_ : textEditingIndex_;
        if (draft_) {
            std::optional<EditorCanvasRenderCache::DraftRendering> rendering;
            // The cache may answer with a base and a smaller patch; without a cache the session's
            // preview is one whole image and has no patch.
            if (cache_) rendering = cache_->draft(*session_, selectedIndex_, *draft_);
            else if (auto preview = session_->previewImage(selectedIndex_, *draft_); preview && preview->image)
                rendering = EditorCanvasRenderCache::DraftRendering{preview->image, preview->bounds, nullptr, {}, {}};
            if (rendering) {
                RasterEffects::drawImage(painter, rendering->baseBounds, *rendering->base);
                if (rendering->patch) {
                    // The patch goes over the base only within its clip, which is intersected with
                    // the area being repainted; the inner save and restore keep that clip from the
                    // rest of the painting.
                    painter.save();
                    const Rect clip = rendering->patchClip;
                    painter.setClipRect(QRectF(clip.minX(), clip.minY(), clip.width(), clip.height()),
                                        Qt::IntersectClip);
                    RasterEffects::drawImage(painter, rendering->patchBounds, *rendering->patch);
                    painter.restore();
                }
                draftDrawn = true;
            }
        }
        // Reached without a draft, or when no rendering of it could be had. In the second case
        // this draws the document without the selection, and the draft itself is drawn over it
        // further down.
        if (!draftDrawn) {
            const ImageRef rendered = cache_ ? cache_->rendered(*session_, excluding) : session_->renderedImage(excluding);
            if (rendered) RasterEffects::drawImage(painter, canvas, *rendered);
        }
        painter.restore();
    }

    // Find matches, under everything that follows.
    if (!findMatches_.empty()) {
        painter.save();
        QPen pen(namedColor(NamedColor::systemOrange));
        pen.setWidthF(1.5);
        // Dash lengths are in units of the pen's width: 4 / 1.5 at a width of 1.5 gives dashes of
        // 4 points and gaps of 2.
        pen.setDashPattern({4 / 1.5, 2 / 1.5});
        painter.setPen(pen);
        QColor fill = namedColor(NamedColor::systemYellow);
        fill.setAlphaF(0.22f);
        painter.setBrush(fill);
        for (const Rect& match : findMatches_) {
            // Converted to view points by hand instead of drawing in image space, so that the line
            // width and dashes do not grow with the zoom.
            const Rect r = match.standardized();
            const Rect view(image.minX() + r.minX() * zoom_, image.minY() + r.minY() * zoom_, r.width() * zoom_,
                            r.height() * zoom_);
            painter.drawRect(widgetRect(view.insetBy(-1, -1)));
        }
        painter.restore();
    }

    drawFoundLinks(painter);

    // Picture overlays in image space.
    painter.save();
    useImageSpace(painter, imageWidget, zoom_);
    // Only when the rendering above did not already hold the draft, which would otherwise be
    // painted twice.
    if (draft_ && !draftDrawn) renderer.draw(*draft_, painter);
    // The leader and the magnifier preview each need both the first click's anchor and a pointer
    // position; with one of them missing nothing is drawn.
    if (pendingTextAnchor_ && pendingTextCursor_)
        renderer.drawTextLeader(*pendingTextAnchor_, *pendingTextCursor_, annotationColor_, painter);
    if (pendingMagnifyAnchor_ && pendingMagnifyCursor_)
        renderer.draw(makeMagnifyAnnotation(*pendingMagnifyAnchor_, *pendingMagnifyCursor_), painter);
    // The bubble follows the field's current text, so it is laid out anew at each paint. Without a
    // colour of its own it takes the accent colour.
    if (textEditingAnchor_ && textEditingOrigin_ && textEditingFontSize_ && textEditor_)
        renderer.drawTextBubble(textEditor_->text(), *textEditingAnchor_, *textEditingOrigin_,
                                textEditingColor_.value_or(EditorColor::accent()), *textEditingFontSize_, painter,
                                false);
    painter.restore();

    // Selection outline and handles in view points.
    if (const EditorAnnotation* annotation = selected(); annotation && !draft_ && !textEditor_) {
        painter.save();
        // Without antialiasing the one-point lines stay sharp instead of spreading over two rows
        // of pixels.
        painter.setRenderHint(QPainter::Antialiasing, false);
        const Rect b = annotation->bounds().standardized();
        const Rect view(image.minX() + b.minX() * zoom_, image.minY() + b.minY() * zoom_, b.width() * zoom_,
                        b.height() * zoom_);
        QPen outline(QColor::fromRgbF(1, 1, 1, 0.9f));
        outline.setWidthF(1);
        outline.setDashPattern({4, 3});
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(widgetRect(view.insetBy(-4, -4)));
        QPen handlePen(QColor::fromRgbF(0, 0, 0, 0.8f));
        handlePen.setWidthF(1);
        handlePen.setDashPattern({4, 3});
        painter.setPen(handlePen);
        painter.setBrush(Qt::white);
        for (const auto& handle : annotation->resizeHandlePoints()) {
            // Half the size is taken off to centre the square on its point: with the image at x 10
            // and zoom 2, a handle at image x 100 lies at 210 and its square runs from 206 to 214.
            const Rect square(image.minX() + handle.point.x * zoom_ - handleSize / 2,
                              image.minY() + handle.point.y * zoom_ - handleSize / 2, handleSize, handleSize);
            painter.drawRect(widgetRect(square));
        }
        painter.restore();
    }

    drawCropOverlay(painter, image);
    drawPlacementCaption(painter);
    if (tool_ == EditorTool::ruler) drawRulerLegend(painter);
}

void EditorCanvasView::drawCropOverlay(QPainter& painter, const Rect& image) {
    // A drag in progress wins over the pending crop; cropLabelRects makes the same choice, so the
    // labels belong to the rectangle drawn here.
    const std::optional<Rect>& shown = cropDragRect_ ? cropDragRect_ : pendingCrop_;
    if (!shown) return;
    const Rect selection(image.minX() + shown->minX() * zoom_, image.minY() + shown->minY() * zoom_,
                         shown->width() * zoom_, shown->height() * zoom_);
    painter.save();
    QPainterPath dim;
    // With the odd-even rule, the part of the image inside the selection is enclosed twice and
    // stays clear, while the rest of the image is dimmed.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(widgetRect(image));
    dim.addRect(widgetRect(selection));
    painter.fillPath(dim, QColor::fromRgbF(0, 0, 0, 0.45f));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(widgetRect(selection));
    // A dark line inside the white one keeps the edge visible on light pictures. At 2 points or
    // less, the inset by 1 on each side would leave no rectangle to draw.
    if (selection.width() > 2 && selection.height() > 2) {
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.55f), 1));
        painter.drawRect(widgetRect(selection.insetBy(1, 1)));
    }
    // The order is fixed by cropLabelRects: the size first, then the key caption, which is absent
    // during a drag.
    const std::vector<Rect> labels = cropLabelRects();
    if (!labels.empty()) drawCaption(painter, labels[0], EditorCropSelection::sizeText(*shown));
    if (labels.size() > 1) drawCaption(painter, labels[1], cropCaption());
    painter.restore();
}

// Empty without a crop or a session. The sizes passed on are those of the bare text, measured in
// the caption font.
std::vector<Rect> EditorCanvasView::cropLabelRects() const {
    const std::optional<Rect>& shown = cropDragRect_ ? cropDragRect_ : pendingCrop_;
    if (!shown || !session_) return {};
    const Rect selection = viewRect(*shown);
    const Rect visible = visibleViewRect();
    const QFontMetricsF metrics(chromeFont());
    const auto label = [&](const QString& text, bool below) {
        return EditorCropSelection::labelRect({metrics.horizontalAdvance(text), metrics.height()}, selection, visible,
                                              below);
    };
    std::vector<Rect> labels{label(EditorCropSelection::sizeText(*shown), false)};
    if (!cropDragRect_) labels.push_back(label(cropCaption(), true));
    return labels;
}

void EditorCanvasView::drawCaption(QPainter& painter, const Rect& label, const QString& text) {
    const QFont font = chromeFont();
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF widget = widgetRect(label);
    QPainterPath background;
    background.addRoundedRect(widget, 6, 6);
    painter.fillPath(background, QColor::fromRgbF(0, 0, 0, 0.72f));
    painter.setFont(font);
    painter.setPen(Qt::white);
    // drawText takes the baseline, so the descent is added to the 4 points of bottom margin. For a
    // font 16 high with a descent of 4, in a label 24 high, the baseline is 8 above the bottom and
    // 4 points remain free at the top.
    painter.drawText(QPointF(widget.left() + 8, widget.bottom() - 4 - metrics.descent()), text);
    painter.restore();
}

// Empty means no caption. Text and magnify are placed with two clicks, and the anchor set by the
// first one chooses the wording.
QString EditorCanvasView::placementCaption() const {
    if (!session_ || textEditor_) return {};
    if (tool_ == EditorTool::text)
        return pendingTextAnchor_ ? L("Click where the text goes") : L("Click the spot the text points to");
    if (tool_ == EditorTool::magnify)
        return pendingMagnifyAnchor_ ? L("Click where the magnified view goes") : L("Click the spot to magnify");
    return {};
}

std::optional<Rect> EditorCanvasView::placementCaptionRect() const {
    const QString text = placementCaption();
    if (text.isEmpty()) return std::nullopt;
    // Centred at the top of the part in view: the zoom bar floats over the bottom.
    const QFontMetricsF metrics(chromeFont());
    const Rect visible = visibleViewRect();
    // The extra 16 and 8 are the margins of 8 and 4 on each side that drawCaption uses; the two
    // must change together.
    const double w = metrics.horizontalAdvance(text) + 16, h = metrics.height() + 8;
    // y runs upwards here, so the label's top edge lies 12 below the top of the visible part. Text
    // 184 wide gives a label of 200, at x 300 in a view of 800; in a view only 150 wide, centring
    // would give -25, and the left edge is held at 4 instead.
    return Rect(std::max(visible.minX() + 4, visible.midX() - w / 2), visible.maxY() - 12 - h, w, h);
}

void EditorCanvasView::drawPlacementCaption(QPainter& painter) {
    if (const auto label = placementCaptionRect()) drawCaption(painter, *label, placementCaption());
}

void EditorCanvasView::drawRulerLegend(QPainter& painter) {
    std::optional<EditorRulerOrientation> orientation;
    std::optional<std::int64_t> pixels;
    // Without a measurement both values stay empty, and the legend's lines are made without them.
    if (rulerLegendMeasurement_) {
        orientation = rulerLegendMeasurement_->orientation;
        pixels = rulerLegendMeasurement_->pixels;
    }
    const QStringList lines = EditorRulerLegend::lines(orientation, pixels);
    const QFont font = chromeFont();
    const QFontMetricsF metrics(font);
    double lineHeight = 16, widest = 0;
    for (const QString& line : lines) {
        lineHeight = std::max(lineHeight, metrics.height());
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    const double panelWidth = widest + 20, panelHeight = lines.size() * lineHeight + 20;
    // The top right corner, as y runs upwards: a panel 180 wide in a canvas of 400 starts at 208,
    // leaving 12 at the right. In a canvas too small for it, the left and bottom edges are held at
    // 12.
    const Rect panel(std::max(12.0, width() - panelWidth - 12), std::max(12.0, height() - panelHeight - 12),
                     panelWidth, panelHeight);
    painter.save();
    QColor background = namedColor(NamedColor::windowBackground);
    background.setAlphaF(0.92f);
    painter.setBrush(background);
    painter.setPen(QPen(namedColor(NamedColor::separator), 1));
    const QRectF widget = widgetRect(panel);
    painter.drawRoundedRect(widget, 7, 7);
    painter.setFont(font);
    for (int i = 0; i < lines.size(); ++i) {
        // The measurement is taken to be the last line, and is shown in the annotation colour.
        const bool measurement = rulerLegendMeasurement_ && i == lines.size() - 1;
        painter.setPen(measurement ? annotationColor_.toQColor() : namedColor(NamedColor::label));
        // Line i from the top, each in a box of the line height.
        const double top = widget.top() + 10 + i * lineHeight + (lineHeight - metrics.height()) / 2;
        // The ascent leads from the top of the text to its baseline; the 10 on the left and at the
        // top is half of the 20 added to the panel's size.
        painter.drawText(QPointF(widget.left() + 10, top + metrics.ascent()), lines[i]);
    }
    painter.restore();
}

} // namespace zentrope
