/*
 * Fits a redacted capture into the widget and outlines each suggestion over it. The four-argument
 * update renders the redaction once and stores it with the suggestions and decisions, and
 * paintEvent draws from that stored state. The static geometry methods work from the bottom-left,
 * so paintEvent passes their rectangles through flipped just before drawing.
 */
#include "PrivateHandoffImagePreview.h"

#include "Appearance.h"
#include "NamedColor.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zentrope {
namespace {

// A rectangle given from the bottom edge of a view of that height, in the view's own top-left terms.
QRectF flipped(const QRectF& rect, double height) { return {rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height()}; }

} // namespace

PrivateHandoffImagePreview::PrivateHandoffImagePreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("privateHandoff.preview"));
    // The boxes take the system colours of the appearance at hand.
    QObject::connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] { QWidget::update(); });
}

void PrivateHandoffImagePreview::update(const ImageRef& image, const std::vector<PrivateHandoffSuggestion>& suggestions,
                                        const PrivateHandoffRenderer::Decisions& decisions, RedactionStyle style) {
    // Rendering here keeps resizes and appearance changes cheap, as they repaint the stored
    // result. A null image stores a null reference, which paintEvent shows as the bare grey frame.
    image_ = image ? PrivateHandoffRenderer::render(image, suggestions, decisions, style) : ImageRef();
    suggestions_ = suggestions;
    decisions_ = decisions;
    QWidget::update();
}

// The tighter side sets the scale. An 800 by 400 image in a 424 by 324 view could take 0.75 by
// height but 0.5 by width, so it is drawn 400 by 200 at (12, 62). The floor of 1 keeps the scale
// positive in a view smaller than its margins. Small images are enlarged, as the scale has no
// upper limit.
QRectF PrivateHandoffImagePreview::imageRect(QSizeF viewSize, QSize imageSize) {
    if (imageSize.isEmpty()) return {};
    const double scale = std::min(std::max(viewSize.height() - 2 * margin, 1.0) / imageSize.height(),
                                  std::max(viewSize.width() - 2 * margin, 1.0) / imageSize.width());
    const QSizeF drawn = QSizeF(imageSize) * scale;
    return {(viewSize.width() - drawn.width()) / 2, (viewSize.height() - drawn.height()) / 2, drawn.width(), drawn.height()};
}

// Divides by the image size, so neither side may be zero; paintEvent has returned before this for
// a null image.
QRectF PrivateHandoffImagePreview::mappedBounds(const Rect& bounds, const QRectF& drawn, QSize imageSize) {
    return {drawn.x() + drawn.width() * bounds.origin.x / imageSize.width(),
            drawn.y() + drawn.height() * bounds.origin.y / imageSize.height(),
            drawn.width() * bounds.size.width / imageSize.width(), drawn.height() * bounds.size.height / imageSize.height()};
}

void PrivateHandoffImagePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setClipPath(frame);
    // The same dark grey in light and dark appearance, so the capture's own colours read alike.
    painter.fillRect(rect(), QColor::fromRgbF(0.12f, 0.12f, 0.12f));
    if (!image_ || image_->isNull()) return;
    const QRectF drawn = imageRect(QSizeF(size()), image_->size());
    painter.drawImage(flipped(drawn, height()), *image_);
    for (const PrivateHandoffSuggestion& suggestion : suggestions_) {
        const QRectF box = mappedBounds(suggestion.bounds, drawn, image_->size());
        if (box.isEmpty()) continue;
        // A suggestion whose id has no entry is undecided, and that case alone gets a fill.
        const auto decision = decisions_.find(suggestion.id);
        QColor outline = namedColor(NamedColor::systemOrange);
        if (decision == decisions_.end()) {
            QColor fill = outline;
            fill.setAlphaF(0.2f);
            painter.fillRect(flipped(box, height()), fill);
        } else {
            outline = namedColor(decision->second == PrivateHandoffDecision::accepted ? NamedColor::systemGreen
                                                                                      : NamedColor::systemYellow);
        }
        painter.setPen(QPen(outline, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(flipped(box, height()));
    }
}

} // namespace zentrope
