/*
 * Renders an image with its annotations into one bitmap, draws single annotations straight into a
 * painter, and finds the dominant colour of an image. A full render first applies blurs and
 * translation erasures to a working copy, paints that as the base with any spotlights, then
 * redacts and erases the same copy and draws the remaining marks in list order from it. This order
 * is essential, because each stage reads what the one before it left in the copy. Bad geometry or
 * a failed pass makes the full render return null instead of a partly processed picture.
 */
#include "EditorImageRenderer.h"

#include "EditorFont.h"
#include "EditorHighlightMetrics.h"
#include "EditorRulerMetrics.h"
#include "EditorTextBubble.h"
#include "EditorTextDrawing.h"
#include "EraseFill.h"
#include "ImageSizeLimits.h"
#include "RasterEffects.h"
#include "RedactionRenderer.h"
#include "TranslationTextLayout.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace zentrope {

namespace {

constexpr double kThirtyDegrees = std::numbers::pi / 6;

// Joins several lambdas into one visitor for std::visit. The visitor in draw has no catch-all, so
// a new annotation case has to be given a handler there, even an empty one.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

QRectF toQRectF(const Rect& rect) { return QRectF(rect.minX(), rect.minY(), rect.width(), rect.height()); }
QPointF toQPointF(Point p) { return QPointF(p.x, p.y); }

QPen strokePen(const QColor& colour, double width, Qt::PenCapStyle cap = Qt::FlatCap,
               Qt::PenJoinStyle join = Qt::MiterJoin) {
    QPen pen(colour, width, Qt::SolidLine, cap, join);
    // Qt's default miter limit is 2; the higher value keeps sharper corners pointed instead of
    // cutting them flat.
    pen.setMiterLimit(10);
    return pen;
}

QPainterPath rectPath(const Rect& rect) {
    QPainterPath path;
    path.addRect(toQRectF(rect.standardized()));
    return path;
}

QPainterPath ellipsePath(const Rect& rect) {
    QPainterPath path;
    path.addEllipse(toQRectF(rect));
    return path;
}

QPainterPath roundedRectPath(const Rect& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(toQRectF(rect), radius, radius);
    return path;
}

// A filled arrowhead with its tip at `tip`, opening back along the angle θ.
QPainterPath arrowHead(Point tip, double theta, double length) {
    QPainterPath head;
    head.setFillRule(Qt::WindingFill);
    head.moveTo(toQPointF(tip));
    // Both back corners lie `length` from the tip, 30 degrees to either side of the shaft. With
    // the tip at (100, 50), θ = 0 and length 12 they are about (89.6, 56) and (89.6, 44).
    head.lineTo(tip.x - length * std::cos(theta - kThirtyDegrees), tip.y - length * std::sin(theta - kThirtyDegrees));
    head.lineTo(tip.x - length * std::cos(theta + kThirtyDegrees), tip.y - length * std::sin(theta + kThirtyDegrees));
    head.closeSubpath();
    return head;
}

bool isExcluded(std::size_t index, std::optional<std::int64_t> excluding) {
    // The sign is tested before the cast to unsigned, so a negative index excludes nothing, just
    // like an absent one.
    return excluding && *excluding >= 0 && std::uint64_t(*excluding) == index;
}

// The standardised rectangles of the annotations of one case, in list order.
template <typename Case>
std::vector<Rect> rectsOf(const std::vector<EditorAnnotation>& annotations, std::optional<std::int64_t> excluding) {
    std::vector<Rect> rects;
    for (std::size_t i = 0; i < annotations.size(); ++i)
        if (const Case* a = annotations[i].as<Case>(); a && !isExcluded(i, excluding))
            rects.push_back(a->rect.standardized());
    return rects;
}

// The pixels whose centres lie in the rectangle (image space), cut to the image.
std::optional<QRect> centreCoveredPixels(const Rect& rect, int width, int height) {
    if (!ImageSizeLimits::hasFiniteEdges(rect)) return std::nullopt;
    const Rect r = rect.standardized().intersected(Rect(0, 0, width, height));
    if (r.isEmpty()) return std::nullopt;
    // Pixel i has its centre at i + 0.5, so the first one covered is ceil(min - 0.5) and the end,
    // not included, is ceil(max - 0.5). A span from 1.5 to 3.5 gives pixels 1 and 2: a centre on
    // the lower edge counts, one on the upper edge does not.
    const double x0 = std::ceil(r.minX() - 0.5), x1 = std::ceil(r.maxX() - 0.5);
    const double y0 = std::ceil(r.minY() - 0.5), y1 = std::ceil(r.maxY() - 0.5);
    // A sliver can miss every centre: from 1.6 to 2.4 both bounds come out as 2, and there is
    // nothing to cover.
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return RasterEffects::pixelRect(Rect(x0, y0, x1 - x0, y1 - y0), height);
}

// Draws single annotations into a painter whose user space is the output's image space, where
// the renderer's image covers (offset, image size).
class AnnotationPainter {
public:
    // The renderer, painter and images are kept by reference, so they must outlive this object.
    // Redactions are taken from `sourceImage`, erasures and the magnifier from `erasedImage`; both
    // are placed at `imageOffset`.
    AnnotationPainter(const EditorImageRenderer& renderer, QPainter& painter, const QImage& sourceImage,
                      const QImage& erasedImage, Point imageOffset)
        : renderer_(renderer), painter_(painter), source_(sourceImage), erased_(erasedImage), offset_(imageOffset) {}

    // The images may be a patch of the picture (the part the passes changed), placed at
    // `imageOffset`; the magnifier then shows `whole`, placed at `wholeOffset`, around it.
    void setWhole(const QImage& whole, Point wholeOffset) {
        // Only the address is kept, so `whole` must stay alive while marks are drawn.
        whole_ = &whole;
        wholeOffset_ = wholeOffset;
    }

    void draw(const EditorAnnotation& annotation) {
        // Several cases change the clip, the blend mode or the transform; the save and the restore
        // at the end keep that from reaching the next mark. Spotlights and blurs have empty
        // handlers because they alter the picture itself and are applied in renderedImage.
        painter_.save();
        std::visit(Overloaded{
                       [&](const EditorAnnotation::Rectangle& a) {
                           painter_.strokePath(rectPath(a.rect), strokePen(a.color.toQColor(), a.lineWidth));
                       },
                       [&](const EditorAnnotation::Ellipse& a) {
                           painter_.strokePath(ellipsePath(a.rect.standardized()),
                                               strokePen(a.color.toQColor(), a.lineWidth));
                       },
                       [&](const EditorAnnotation::Arrow& a) { drawArrow(a); },
                       [&](const EditorAnnotation::Line& a) {
                           QPainterPath line;
                           line.moveTo(toQPointF(a.start));
                           line.lineTo(toQPointF(a.end));
                           painter_.strokePath(line, strokePen(a.color.toQColor(), a.lineWidth, Qt::RoundCap));
                       },
                       [&](const EditorAnnotation::Freehand& a) { drawFreehand(a); },
                       [&](const EditorAnnotation::Text& a) {
                           renderer_.drawTextBubble(a.value, a.anchor, a.origin, a.color, a.fontSize, painter_, true);
                       },
                       [&](const EditorAnnotation::Step& a) { drawStepNumber(a.number, a.center, a.diameter, a.color); },
                       [&](const EditorAnnotation::Spotlight&) {},
                       [&](const EditorAnnotation::Magnify& a) { drawMagnifier(a); },
                       [&](const EditorAnnotation::Ruler& a) { drawRuler(annotation, a); },
                       [&](const EditorAnnotation::Redact& a) { drawRedaction(a.rect, source_, imageArea()); },
                       [&](const EditorAnnotation::Blur&) {},
                       [&](const EditorAnnotation::Erase& a) { copyImage(a.rect.standardized().integral(), erased_); },
                       [&](const EditorAnnotation::Highlight& a) { drawHighlight(a.rect.standardized(), a.color); },
                       [&](const EditorAnnotation::Translation& a) {
                           // The box is rounded out to whole pixels, as the clip in
                           // drawErasedPatch is, so the text is laid out over the same area that
                           // was erased.
                           const Rect box = a.rect.standardized().integral().standardized();
                           TranslationTextLayout::draw(a.text, box, a.textColor, a.fontSize, painter_);
                       },
                   },
                   annotation.value());
        painter_.restore();
    }

    // The extension colour over the whole rectangle, then the redacted pixels (placed at
    // `pixelsArea`) wherever they cover it.
    void drawRedaction(const Rect& rect, const QImage& pixels, const Rect& pixelsArea) {
        const Rect r = rect.standardized().integral();
        painter_.save();
        // This fill remains visible where the rectangle reaches past the picture, since there are
        // no redacted pixels to place there.
        painter_.fillRect(toQRectF(r), renderer_.extensionBackgroundColor.toQColor());
        painter_.setClipRect(toQRectF(r), Qt::IntersectClip);
        // Copy mode replaces the fill instead of blending with it, so translucent pixels keep
        // their own alpha. The clip above is needed because the drawn image may be far larger than
        // the rectangle.
        RasterEffects::setBlendMode(painter_, RasterEffects::BlendMode::copy);
        RasterEffects::drawImage(painter_, pixelsArea, pixels);
        painter_.restore();
    }

private:
    // The size comes from source_, but copyImage places erased_ in this area too, so the two
    // images must have equal dimensions to line up.
    Rect imageArea() const { return Rect(offset_.x, offset_.y, source_.width(), source_.height()); }

    // The part of `image` (placed at `offset`) under `area`, drawn at its place.
    void drawPiece(const Rect& area, const QImage& image, Point offset) {
        const Rect visible = area.intersected(Rect(offset.x, offset.y, image.width(), image.height()));
        if (visible.isNull() || visible.isEmpty()) return;
        // Rounding out keeps the partly covered edge pixels, and the same rounded rectangle is
        // used for cutting and for placing, so nothing shifts. With an offset of 4, a visible span
        // from 10.3 to 20.6 becomes pixels 6 to 17 of the image, drawn at 10 to 21.
        const Rect pixels = visible.offsetBy(-offset.x, -offset.y).integral();
        const QImage piece = image.copy(RasterEffects::pixelRect(pixels, image.height()));
        RasterEffects::drawImage(painter_, pixels.offsetBy(offset.x, offset.y), piece);
    }

    // Replaces the pixels of the rectangle with those of the image, alpha included; the part of
    // the rectangle outside the image is left as it was.
    void copyImage(const Rect& rect, const QImage& image) {
        painter_.setClipRect(toQRectF(rect), Qt::IntersectClip);
        RasterEffects::setBlendMode(painter_, RasterEffects::BlendMode::copy);
        RasterEffects::drawImage(painter_, imageArea(), image);
    }

    void drawArrow(const EditorAnnotation::Arrow& a) {
        const QColor colour = a.color.toQColor();
        // The angle runs from start to end. For an arrow of no length atan2(0, 0) gives 0, so the
        // head points along the positive x axis.
        const double theta = std::atan2(a.end.y - a.start.y, a.end.x - a.start.x);
        QPainterPath shaft;
        shaft.moveTo(toQPointF(a.start));
        shaft.lineTo(toQPointF(a.end));
        painter_.strokePath(shaft, strokePen(colour, a.lineWidth, Qt::RoundCap));
        // The head grows with the line but keeps a minimum: a width of 2 gives 12, a width of 4
        // gives 20.
        painter_.fillPath(arrowHead(a.end, theta, std::max(12.0, 5 * a.lineWidth)), colour);
    }

    void drawFreehand(const EditorAnnotation::Freehand& a) {
        // front() on an empty vector is undefined, so a stroke without points stops here.
        if (a.points.empty()) return;
        QPainterPath stroke;
        stroke.moveTo(toQPointF(a.points.front()));
        for (std::size_t i = 1; i < a.points.size(); ++i) stroke.lineTo(toQPointF(a.points[i]));
        painter_.strokePath(stroke, strokePen(a.color.toQColor(), a.lineWidth, Qt::RoundCap, Qt::RoundJoin));
    }

    void drawStepNumber(std::int64_t number, Point center, double diameter, const EditorColor& color) {
        const Rect circle(center.x - diameter / 2, center.y - diameter / 2, diameter, diameter);
        const QPainterPath disc = ellipsePath(circle);
        const RasterEffects::Shadow shadow{QPointF(0, -2), 6, QColor::fromRgbF(0, 0, 0, 0.48f)};
        // The ring drawn below reaches 0.625 outside the disc, half of its 1.25 width; the margin
        // of 2 leaves room for it in the bounds handed to drawWithShadow.
        const QRectF bounds = toQRectF(circle).adjusted(-2, -2, 2, 2);
        // The callback has to paint into the painter it is given, not into painter_, so that the
        // shadow can be made from what it draws. Disc and ring are separate calls and each gets
        // its own shadow.
        RasterEffects::drawWithShadow(painter_, shadow, bounds, [&](QPainter& p) { p.fillPath(disc, color.toQColor()); });
        RasterEffects::drawWithShadow(painter_, shadow, bounds, [&](QPainter& p) {
            p.strokePath(disc, strokePen(QColor::fromRgbF(1, 1, 1, 0.9f), 1.25));
        });

        const QString label = QString::number(number);
        const double base = std::max(10.0, 0.48 * diameter);
        const double measured = EditorFont::textSize(label, EditorFont::font(base, EditorFont::Weight::bold)).width;
        const double room = std::max(0.0, diameter - 8);
        // The label shrinks in proportion when it is wider than the disc less 8, but not below
        // size 8. For a diameter of 50 the base is 24 and the room 42; a label measured at 56 gets
        // 42 * 24 / 56 = 18. A measured width of 1 or less counts as 1, which avoids dividing by
        // zero for an empty measurement.
        const double size = std::max(8.0, std::min(base, measured > 1 ? room * base / measured : room * base));
        const QFont font = EditorFont::font(size, EditorFont::Weight::bold);
        // Measured again at the final size, because centring with the width taken at the base size
        // would be off whenever the label was shrunk.
        const Size text = EditorFont::textSize(label, font);
        EditorTextDrawing::drawText(painter_, label, font, Qt::white,
                                    {center.x - text.width / 2, center.y - text.height / 2});
    }

    void drawMagnifier(const EditorAnnotation::Magnify& a) {
        const QColor colour = a.color.toQColor();
        const auto geometry = EditorAnnotation::magnifyGeometry(a.anchor, a.center, a.sourceDiameter, a.zoom);
        const Rect& source = geometry.sourceRect;
        const Rect& lens = geometry.destinationRect;
        if (geometry.lineStart != geometry.lineEnd) {
            QPainterPath connector;
            connector.moveTo(toQPointF(geometry.lineStart));
            connector.lineTo(toQPointF(geometry.lineEnd));
            painter_.strokePath(connector, strokePen(colour, a.lineWidth, Qt::RoundCap));
        }
        painter_.strokePath(ellipsePath(source), strokePen(colour, a.lineWidth));

        painter_.save();
        painter_.setClipPath(ellipsePath(lens), Qt::IntersectClip);
        painter_.fillRect(toQRectF(lens), renderer_.extensionBackgroundColor.toQColor());
        // Only the part of the picture under the source circle is scaled, so that the source
        // square maps exactly onto the lens square.
        const double zoom = lens.width() / source.width();
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // A point p lands at lens min + zoom * (p - source min). With the source from 100 to 140
        // and the lens from 500 to 620, zoom is 3 and the shift 200, so 100 goes to 500 and 140 to
        // 620. The translation must be set before the scale, as Qt applies the later call to the
        // points first.
        painter_.translate(lens.minX() - zoom * source.minX(), lens.minY() - zoom * source.minY());
        painter_.scale(zoom, zoom);
        // The unprocessed picture goes down first and the processed patch over it. In the other
        // order the lens would show the pixels that blurs, redactions and erasures had replaced.
        if (whole_) drawPiece(source, *whole_, wholeOffset_);
        drawPiece(source, erased_, offset_);
        painter_.restore();
        // The rim is stroked after the restore, since the lens clip would cut away the outer half
        // of its width.
        painter_.strokePath(ellipsePath(lens), strokePen(colour, a.lineWidth));
    }

    void drawRuler(const EditorAnnotation& annotation, const EditorAnnotation::Ruler& a) {
        const auto geometry = annotation.rulerGeometry();
        // Without geometry there is neither a line nor a label to place, so the whole ruler is
        // left out.
        if (!geometry) return;
        const QColor colour = a.color.toQColor();
        QPainterPath lines;
        lines.moveTo(toQPointF(geometry->start));
        lines.lineTo(toQPointF(geometry->end));
        lines.moveTo(toQPointF(geometry->firstTickStart));
        lines.lineTo(toQPointF(geometry->firstTickEnd));
        lines.moveTo(toQPointF(geometry->secondTickStart));
        lines.lineTo(toQPointF(geometry->secondTickEnd));
        painter_.strokePath(lines, strokePen(colour, a.lineWidth, Qt::RoundCap));

        const Rect& box = geometry->labelRect;
        const QPainterPath label = roundedRectPath(box, 5);
        painter_.fillPath(label, QColor::fromRgbF(1, 1, 1, 0.94f));
        painter_.strokePath(label, strokePen(colour, 1.5));
        // The number is worked out from the end points each time it is drawn; the text then starts
        // inside the label box by the two paddings.
        const std::int64_t pixels = EditorAnnotation::pixelDistance(a.orientation, a.start, a.end);
        EditorTextDrawing::drawText(painter_, EditorRulerMetrics::text(pixels),
                                    EditorFont::font(EditorRulerMetrics::fontSize, EditorFont::Weight::semibold), colour,
                                    {box.minX() + EditorRulerMetrics::labelHorizontalPadding,
                                     box.minY() + EditorRulerMetrics::labelVerticalPadding});
    }

    void drawHighlight(const Rect& rect, const EditorColor& color) {
        // Written as a negated comparison so that a NaN side is rejected along with zero and
        // negative ones.
        if (!(rect.width() > 0) || !(rect.height() > 0)) return;
        // Multiplying only darkens, so dark text under the highlight stays readable while light
        // areas take on the colour.
        RasterEffects::setBlendMode(painter_, RasterEffects::BlendMode::multiply);
        QColor colour = color.toQColor();
        // Stored alpha is not limited to 0…1, so the product is clamped before QColor gets it:
        // alpha 1 gives 0.42, while alpha 3 would give 1.26 and becomes 1.
        colour.setAlphaF(float(std::clamp(color.alpha * EditorHighlightMetrics::opacity, 0.0, 1.0)));
        // The corner radius is capped by the shorter side: a highlight of 100 by 20 gets 4, one of
        // 8 by 40 gets 2.
        const double radius = std::min({4.0, rect.width() / 4, rect.height() / 4});
        painter_.fillPath(roundedRectPath(rect, radius), colour);
    }

    const EditorImageRenderer& renderer_;
    QPainter& painter_;
    const QImage& source_;
    const QImage& erased_;
    Point offset_;
    // Null while source_ and erased_ cover the full picture; set when they are just the processed
    // patch and the magnifier needs the surroundings.
    const QImage* whole_ = nullptr;
    Point wholeOffset_;
};

// Blurs the working bitmap in list order, each blur seeing the ones before it. The bitmap holds
// the image's pixels at `area` (top row first) only, which covers every blur and what it reads.
bool applyBlurs(QImage& work, const QRect& area, QSize imageSize, const std::vector<EditorAnnotation>& annotations,
                std::optional<std::int64_t> excluding) {
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        const auto* blur = annotations[i].as<EditorAnnotation::Blur>();
        if (!blur || isExcluded(i, excluding)) continue;
        const auto target = centreCoveredPixels(blur->rect, imageSize.width(), imageSize.height());
        // A blur that covers no pixel centre of the image is skipped and does not count as a
        // failure.
        if (!target) continue;
        // Both rectangles count rows from the top, so subtracting the corner is enough: a target
        // at (40, 25) in an area that begins at (30, 20) is at (10, 5) in the bitmap.
        const QRect local = target->translated(-area.topLeft());
        const QImage blurred = RasterEffects::gaussianBlurred(work, local, blur->radius);
        if (blurred.isNull()) return false;
        // The painter lives for one pass of the loop, so it has finished with the bitmap before
        // the next blur reads it.
        QPainter painter(&work);
        painter.drawImage(local.topLeft(), blurred);
    }
    return true;
}

// Whether every blur can be placed: one that cannot fails the render rather than leaving its
// area readable.
bool blursArePlaceable(const std::vector<EditorAnnotation>& annotations, std::optional<std::int64_t> excluding) {
    // centreCoveredPixels returns nothing for a rectangle without finite edges, and applyBlurs
    // would take that as a blur outside the image and skip it. Hence this check has to come before
    // the passes.
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        const auto* blur = annotations[i].as<EditorAnnotation::Blur>();
        if (blur && !isExcluded(i, excluding) &&
            (!ImageSizeLimits::hasFiniteEdges(blur->rect) || !std::isfinite(blur->radius)))
            return false;
    }
    return true;
}

// The image pixels (image space) that blurs, erasures and redactions change, with the pixels
// they read around them (a blur's reach, the border an erasure takes its colours from); none
// when no such pass touches the image.
std::optional<Rect> affectedArea(const std::vector<EditorAnnotation>& annotations, std::optional<std::int64_t> excluding,
                                 const Rect& imageRect) {
    // The null rectangle is the neutral start for united and also tells at the end that no pass
    // was found.
    Rect area = Rect::null();
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        const EditorAnnotation& annotation = annotations[i];
        if (isExcluded(i, excluding)) continue;
        std::optional<Rect> rect;
        // One extra pixel holds the border an erasure reads and the rounding of a redaction to
        // whole pixels. A redaction from 10.2 to 20.7 grows to 9.2 to 21.7 and is kept as 9 to 22,
        // which contains its rounded span of 10 to 21.
        double margin = 1;
        if (const auto* blur = annotation.as<EditorAnnotation::Blur>()) {
            rect = blur->rect;
            margin = RasterEffects::blurReach(blur->radius) + 1;
        } else if (const auto* translation = annotation.as<EditorAnnotation::Translation>()) {
            rect = translation->rect;
        } else if (const auto* erase = annotation.as<EditorAnnotation::Erase>()) {
            rect = erase->rect;
        } else if (const auto* redact = annotation.as<EditorAnnotation::Redact>()) {
            rect = redact->rect;
        }
        if (!rect || !ImageSizeLimits::hasFiniteEdges(*rect)) continue;
        const Rect inside = rect->standardized().intersected(imageRect);
        if (inside.isNull() || inside.isEmpty()) continue;
        // The result is a single bounding rectangle, so two small marks in opposite corners make
        // nearly the whole image part of the working copy.
        area = area.united(inside.insetBy(-margin, -margin));
    }
    if (area.isNull()) return std::nullopt;
    const Rect kept = area.intersected(imageRect).integral();
    if (kept.isNull() || kept.isEmpty()) return std::nullopt;
    return kept;
}

// Rectangles moved into the space of a working bitmap whose origin lies at `origin`.
std::vector<Rect> movedBy(std::vector<Rect> rects, Point origin) {
    // The vector is taken by value, so the caller's rectangles stay in image space and can be
    // moved again for a later pass.
    for (Rect& rect : rects) rect = rect.offsetBy(-origin.x, -origin.y);
    return rects;
}

// A single infinite or NaN rectangle makes renderedImage give up, because leaving that one
// redaction or erasure out would expose what it should cover.
bool allFinite(const std::vector<Rect>& rects) {
    return std::all_of(rects.begin(), rects.end(), [](const Rect& r) {
        return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
               std::isfinite(r.size.height);
    });
}

// The redaction source under one redact annotation, kept before the erasures change the working
// bitmap there.
struct RedactionPatch {
    // Position in the annotation list, by which the drawing loop finds the patch again.
    std::size_t index;
    Rect area; // image space
    QImage pixels;
};

} // namespace

// The passes run on one working copy of the image instead of a new bitmap per pass: blurs and
// translation erasures make the drawn base, which the output takes before redactions and then
// erasures change the copy in place. Where a redaction needs its pixels from before an erasure,
// that rectangle alone is kept aside.
ImageRef EditorImageRenderer::renderedImage(const std::vector<EditorAnnotation>& annotations, const Rect& outputBounds,
                                            std::optional<std::int64_t> excluding) const {
    if (!image || !ImageSizeLimits::isRenderable(image->width(), image->height())) return nullptr;
    // There is no value when the requested bounds cannot be rendered, which ends the call before
    // anything is allocated.
    const auto outputSize = ImageSizeLimits::renderablePixelSize(outputBounds);
    if (!outputSize) return nullptr;
    const Rect bounds = outputBounds.standardized();
    const std::vector<Rect> translations = rectsOf<EditorAnnotation::Translation>(annotations, excluding);
    const std::vector<Rect> redactions = rectsOf<EditorAnnotation::Redact>(annotations, excluding);
    const std::vector<Rect> erasures = rectsOf<EditorAnnotation::Erase>(annotations, excluding);
    if (!allFinite(translations) || !allFinite(redactions) || !allFinite(erasures) ||
        !blursArePlaceable(annotations, excluding))
        return nullptr;

    const int width = image->width(), height = image->height();
    const Rect imageRect(0, 0, width, height);
    // The passes work on a copy of the part of the image they change, not of the whole image.
    const std::optional<Rect> workArea = affectedArea(annotations, excluding, imageRect);
    QImage work;
    Point workOrigin{0, 0};
    if (workArea) {
        const QRect pixels = RasterEffects::pixelRect(*workArea, height);
        work = RasterEffects::asBitmap(image->copy(pixels));
        // Calling bits() on the non-const image detaches it, so a failed allocation shows up here
        // and not in the middle of a pass.
        if (work.isNull() || work.bits() == nullptr) return nullptr; // bits() makes the copy
        workOrigin = workArea->origin;
        // Blurs run before the translation erasures, so an erasure takes its colours from
        // surroundings that are already blurred. A failure of either pass abandons the render.
        if (!applyBlurs(work, pixels, image->size(), annotations, excluding) ||
            !EraseFill::fill(work, movedBy(translations, workOrigin)))
            return nullptr;
    }

    QImage bitmap(*outputSize, RasterEffects::bitmapFormat);
    if (bitmap.isNull()) return nullptr;
    // Moves the lower corner of the output to (0, 0). With bounds starting at x = -20 the offset
    // is 20, so the image begins at x = 20 and the first 20 columns are extension.
    const Point offset{-bounds.minX(), -bounds.minY()};
    const Rect imageArea = imageRect.offsetBy(offset.x, offset.y);
    const Rect workPlace(offset.x + workOrigin.x, offset.y + workOrigin.y, work.width(), work.height());
    QPainter painter(&bitmap);
    // The image, with the changed part over it.
    const auto drawBase = [&] {
        RasterEffects::drawImage(painter, imageArea, *image);
        if (workArea) RasterEffects::drawImage(painter, workPlace, work);
    };
    painter.setRenderHint(QPainter::Antialiasing);
    RasterEffects::useImageSpace(painter, outputSize->height());
    fillExtension(painter, bounds, imageRect.intersected(bounds).integral(), outputSize->width(),
                  outputSize->height());
    painter.save();
    RasterEffects::setBlendMode(painter, RasterEffects::BlendMode::copy); // the area under it is clear
    drawBase();
    painter.restore();

    // Spotlight: dim the image (never the extension), then cut the spotlights back out.
    const std::vector<Rect> spotlights = rectsOf<EditorAnnotation::Spotlight>(annotations, excluding);
    if (!spotlights.empty()) {
        // Black at 0.55 leaves 45 percent of each value: 200 becomes 90.
        painter.fillRect(toQRectF(imageArea), QColor::fromRgbF(0, 0, 0, 0.55f));
        std::vector<Rect> holes;
        painter.save();
        RasterEffects::setBlendMode(painter, RasterEffects::BlendMode::copy);
        for (const Rect& spotlight : spotlights) {
            const Rect hole = spotlight.offsetBy(offset.x, offset.y).intersected(imageArea);
            if (hole.isEmpty()) continue;
            holes.push_back(hole);
            painter.save();
            painter.setClipRect(toQRectF(hole), Qt::IntersectClip);
            // Draws the undimmed base again through the clip. Copy mode replaces the dimmed
            // pixels, so overlapping spotlights do not add up.
            drawBase();
            painter.restore();
        }
        painter.restore();
        // Borders wait for a second loop, because redrawing the base for a later spotlight would
        // wipe out the border of an earlier one that it overlaps. The blend mode is also back to
        // normal here, as the white is translucent.
        for (const Rect& hole : holes)
            painter.strokePath(rectPath(hole), strokePen(QColor::fromRgbF(1, 1, 1, 0.62f), 2));
    }

    std::vector<RedactionPatch> patches;
    if (workArea) {
        // This changes only the working copy; the output still holds the unredacted base until the
        // loop over the marks paints the redacted pixels on it.
        if (!RedactionRenderer::redact(work, movedBy(redactions, workOrigin), redactionStyle)) return nullptr;
        // Without erasures the working copy stays as the redaction left it and the marks can read
        // it directly, so no patch has to be kept.
        if (!erasures.empty()) {
            for (std::size_t i = 0; i < annotations.size(); ++i) {
                const auto* redact = annotations[i].as<EditorAnnotation::Redact>();
                if (!redact || isExcluded(i, excluding)) continue;
                // Rounded out in the same way as in drawRedaction, so the patch fills the whole
                // rectangle drawn later, apart from what lies outside the image.
                const Rect area = redact->rect.standardized().integral().intersected(imageRect);
                if (area.isEmpty()) continue;
                const Rect local = area.offsetBy(-workOrigin.x, -workOrigin.y);
                // The copy is independent of `work`, so the erasure that follows does not reach
                // into it.
                patches.push_back({i, area, work.copy(RasterEffects::pixelRect(local, work.height()))});
            }
        }
        // Runs after the redactions so that an erasure beside one takes its colours from redacted
        // pixels, not from the originals.
        if (!EraseFill::fill(work, movedBy(erasures, workOrigin))) return nullptr;
    }

    const QImage& erased = workArea ? work : *image;
    // The same bitmap serves as redaction source and as erased image, since it has been through
    // both passes. Redactions that an erasure might have altered are drawn from their patches
    // instead.
    AnnotationPainter marks(*this, painter, erased, erased, workArea ? workPlace.origin : offset);
    if (workArea) marks.setWhole(*image, offset);
    // Patches were added in rising index order and the loop goes the same way, so one iterator
    // that moves forward finds each of them.
    auto patch = patches.begin();
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        const EditorAnnotation& annotation = annotations[i];
        // Spotlights and blurs are already part of the painted base.
        if (isExcluded(i, excluding) || annotation.is<EditorAnnotation::Spotlight>() ||
            annotation.is<EditorAnnotation::Blur>())
            continue;
        // Annotations are stored in image space while the painter works in output space, so each
        // one is moved by the offset before it is drawn.
        const EditorAnnotation moved = annotation.translated(Size{offset.x, offset.y});
        if (patch != patches.end() && patch->index == i) {
            marks.drawRedaction(moved.as<EditorAnnotation::Redact>()->rect, patch->pixels,
                                patch->area.offsetBy(offset.x, offset.y));
            ++patch;
        } else {
            marks.draw(moved);
        }
    }
    // The painter has to let go of the bitmap before it is moved away.
    painter.end();
    return makeImageRef(std::move(bitmap));
}

// Draws one annotation by itself, with the image at the origin of the painter's space. Erasures
// and redactions are computed here from the original image and this single rectangle, so effects
// of other annotations are not seen, unlike in renderedImage.
void EditorImageRenderer::draw(const EditorAnnotation& annotation, QPainter& painter) const {
    if (!image) return;
    const Point origin{0, 0};
    if (const auto* translation = annotation.as<EditorAnnotation::Translation>()) {
        // Only clears the ground: the call at the end of the method then draws the translated text
        // over it.
        drawErasedPatch(translation->rect, painter);
    } else if (const auto* erase = annotation.as<EditorAnnotation::Erase>()) {
        const std::array<Rect, 1> rects{erase->rect};
        const ImageRef erased = EraseFill::render(image, rects);
        AnnotationPainter(*this, painter, *image, erased ? *erased : *image, origin).draw(annotation);
        return;
    } else if (const auto* redact = annotation.as<EditorAnnotation::Redact>()) {
        const std::array<Rect, 1> rects{redact->rect};
        const ImageRef redacted = RedactionRenderer::render(image, rects, redactionStyle);
        if (!redacted) {
            // When the redaction cannot be made, a black box covers the area so that its content
            // does not stay readable. A rectangle without finite edges cannot be filled, so
            // nothing is drawn for it.
            if (ImageSizeLimits::hasFiniteEdges(redact->rect))
                painter.fillRect(toQRectF(redact->rect.standardized().integral()), Qt::black);
            return;
        }
        AnnotationPainter(*this, painter, *redacted, *redacted, origin).draw(annotation);
        return;
    }
    AnnotationPainter(*this, painter, *image, *image, origin).draw(annotation);
}

void EditorImageRenderer::drawTextBubble(const QString& value, Point anchor, Point origin, const EditorColor& color,
                                         double fontSize, QPainter& painter, bool includesText) const {
    // The bubble depends on the text, its origin and the font size; the anchor only shapes the
    // outline around it.
    const Rect bubble = EditorTextBubble::bubbleRect(value, origin, fontSize);
    const QPainterPath outline = EditorTextBubble::outline(anchor, bubble);
    RasterEffects::drawWithShadow(painter, {QPointF(0, -3), 8, QColor::fromRgbF(0, 0, 0, 0.3f)},
                                  outline.boundingRect(), [&](QPainter& p) { p.fillPath(outline, Qt::white); });
    painter.strokePath(outline, strokePen(color.toQColor(), EditorTextBubble::lineWidth(fontSize), Qt::FlatCap,
                                          Qt::RoundJoin));
    // The text comes last so that neither the fill nor the border covers it. Without it, the
    // caller gets just the empty bubble.
    if (includesText)
        EditorTextDrawing::drawText(painter, value, EditorFont::font(fontSize, EditorFont::Weight::semibold),
                                    color.toQColor(), origin);
}

void EditorImageRenderer::drawTextLeader(Point from, Point to, const EditorColor& color, QPainter& painter) const {
    const QColor colour = color.toQColor();
    // The angle points from `to` towards `from`, because the head sits at `from`. Its length of 20
    // is what drawArrow would give a line of width 4, five times the width.
    const double theta = std::atan2(from.y - to.y, from.x - to.x);
    QPainterPath line;
    line.moveTo(toQPointF(to));
    line.lineTo(toQPointF(from));
    painter.strokePath(line, strokePen(colour, 4, Qt::RoundCap));
    painter.fillPath(arrowHead(from, theta, 20), colour);
}

void EditorImageRenderer::fillExtension(QPainter& painter, const Rect& outputBounds, const Rect& sourceRect, int width,
                                        int height) const {
    painter.save();
    RasterEffects::setBlendMode(painter, RasterEffects::BlendMode::copy);
    // A new QImage has undefined contents, so the bitmap is cleared first; a translucent extension
    // colour or image would otherwise mix with leftover memory.
    painter.fillRect(QRectF(0, 0, width, height), Qt::transparent);
    painter.restore();

    const QColor colour = extensionBackgroundColor.toQColor();
    // With less than one pixel of image in view the whole output is extension. The negated test
    // also takes this way for NaN.
    if (!(sourceRect.width() >= 1 && sourceRect.height() >= 1)) {
        painter.fillRect(QRectF(0, 0, width, height), colour);
        return;
    }
    const Rect s = sourceRect.offsetBy(-outputBounds.standardized().minX(), -outputBounds.standardized().minY());
    // The side bands take the full height and the other two only the width between them, so no
    // pixel is filled twice and a translucent colour stays even. In an output of 100 by 80 with
    // the image at x 20 to 70 and y 10 to 60, the bands are x 0 to 20, x 70 to 100, and between
    // them y 0 to 10 and y 60 to 80.
    if (s.minX() > 0) painter.fillRect(QRectF(0, 0, s.minX(), height), colour);
    if (s.maxX() < width) painter.fillRect(QRectF(s.maxX(), 0, width - s.maxX(), height), colour);
    if (s.minY() > 0) painter.fillRect(QRectF(s.minX(), 0, s.width(), s.minY()), colour);
    if (s.maxY() < height) painter.fillRect(QRectF(s.minX(), s.maxY(), s.width(), height - s.maxY()), colour);
}

void EditorImageRenderer::drawErasedPatch(const Rect& rect, QPainter& painter) const {
    if (!image) return;
    const std::array<Rect, 1> rects{rect};
    const ImageRef erased = EraseFill::render(image, rects);
    // If the erasure cannot be made, the painter is left as it was.
    if (!erased) return;
    painter.save();
    // The erased image is a full picture, so the clip limits what is painted to the patch and
    // leaves marks drawn elsewhere untouched.
    painter.setClipRect(toQRectF(rect.standardized().integral()), Qt::IntersectClip);
    RasterEffects::setBlendMode(painter, RasterEffects::BlendMode::copy);
    RasterEffects::drawImage(painter, Rect(0, 0, image->width(), image->height()), *erased);
    painter.restore();
}

ImageRef EditorImageRenderer::erasingTranslations(const ImageRef& base, const std::vector<EditorAnnotation>& annotations,
                                                  std::optional<std::int64_t> excluding) const {
    const std::vector<Rect> rects = rectsOf<EditorAnnotation::Translation>(annotations, excluding);
    // With no translation to erase the caller gets `base` itself back, without a new bitmap.
    return rects.empty() ? base : EraseFill::render(base, rects);
}

namespace {

// The histogram reads at most about this many pixels, on a regular grid: a capture's background
// covers far more of it than any sampling gap, and reading every pixel of a 4K capture on the
// main thread costs tens of milliseconds.
constexpr double dominantColourSamples = 1 << 20;

// One row as a bitmap, converting that row only.
QImage bitmapRow(const QImage& image, int y) {
    // This wraps the scan line without copying it, so it is valid only while `image` lives.
    // Indexed formats also need the colour table, or their values could not be turned into
    // colours.
    QImage row(image.constScanLine(y), image.width(), 1, image.bytesPerLine(), image.format());
    if (!image.colorTable().isEmpty()) row.setColorTable(image.colorTable());
    return RasterEffects::asBitmap(row);
}

} // namespace

EditorColor EditorImageRenderer::dominantColor(const ImageRef& image) {
    const EditorColor white = EditorColor::white();
    if (!image || !ImageSizeLimits::isRenderable(image->width(), image->height())) return white;
    // The step is the square root of the excess, rounded up. For 3840 by 2160 the ratio is about
    // 7.91 and its root 2.81, so every third pixel of every third row is read, 921,600 in all; up
    // to 1024 by 1024 the step is 1.
    const int step = std::max(1, int(std::ceil(std::sqrt(double(image->width()) * image->height() /
                                                         dominantColourSamples))));

    struct Bin {
        std::uint64_t count = 0, red = 0, green = 0, blue = 0;
    };
    std::vector<Bin> bins(4096);
    const auto count = [&](unsigned r, unsigned g, unsigned b) {
        // The upper four bits of each channel form the index, which gives 16 * 16 * 16 = 4096
        // bins. Red 200, green 100 and blue 50 become 12, 6 and 3, thus bin 12 * 256 + 6 * 16 + 3
        // = 3171.
        Bin& bin = bins[((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4)];
        ++bin.count;
        // The full channel values are summed so that the result is the mean of the samples in the
        // bin, not the coarse value of the bin.
        bin.red += r;
        bin.green += g;
        bin.blue += b;
    };
    // Captures are opaque RGB32: their samples are read where they lie, with no row converted.
    const bool opaque = image->format() == QImage::Format_RGB32;
    for (int y = 0; y < image->height(); y += step) {
        if (opaque) {
            const auto* row = reinterpret_cast<const QRgb*>(image->constScanLine(y));
            for (int x = 0; x < image->width(); x += step) count(qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
            continue;
        }
        const QImage row = bitmapRow(*image, y);
        if (row.isNull()) return white;
        const std::uint8_t* p = row.constScanLine(0);
        for (int x = 0; x < row.width(); x += step) {
            const std::uint8_t* px = p + std::size_t(x) * 4;
            const unsigned alpha = px[3];
            // A fully transparent pixel has no colour to count and would cause a division by zero
            // below.
            if (alpha == 0) continue;
            // Undoes the premultiplied alpha: a stored 64 at alpha 128 gives 64 * 255 / 128 = 127.
            // The minimum keeps a quotient above 255 from indexing past the bins.
            count(std::min(255u, px[0] * 255u / alpha), std::min(255u, px[1] * 255u / alpha),
                  std::min(255u, px[2] * 255u / alpha));
        }
    }
    // The first bin with the highest count wins a tie.
    const auto winner = std::max_element(bins.begin(), bins.end(),
                                         [](const Bin& a, const Bin& b) { return a.count < b.count; });
    // Reached with an empty winner when every sampled pixel was transparent.
    if (winner->count == 0) return white;
    // One division yields both the mean and the scale of 0 to 1: two samples with red 200 and 204
    // give 404 / 510, about 0.79. The result is always opaque.
    const double n = double(winner->count) * 255;
    return {double(winner->red) / n, double(winner->green) / n, double(winner->blue) / n, 1};
}

} // namespace zentrope
