#pragma once

#include "ImageRef.h"
#include "PrivateHandoffRenderer.h"
#include "PrivateHandoffSuggestion.h"
#include "RedactionStyle.h"

#include <QWidget>

#include <vector>

namespace zentrope {

// The review's picture of the capture: the accepted areas drawn redacted exactly as they will be
// copied, and a box on every suggestion coloured by its decision (orange-filled while undecided,
// green when accepted, yellow when rejected), on a fixed dark grey in a rounded frame.
class PrivateHandoffImagePreview final : public QWidget {
public:
    static constexpr double cornerRadius = 10;
    // The least space kept around the drawn image.
    static constexpr double margin = 12;

    explicit PrivateHandoffImagePreview(QWidget* parent = nullptr);

    using QWidget::update;

    // Renders the redaction preview anew from the full capture and redraws.
    void update(const ImageRef& image, const std::vector<PrivateHandoffSuggestion>& suggestions,
                const PrivateHandoffRenderer::Decisions& decisions, RedactionStyle style);

    const ImageRef& image() const { return image_; }
    // Where the image is drawn in a view of that size, bottom-left origin; empty without an image.
    static QRectF imageRect(QSizeF viewSize, QSize imageSize);
    // A suggestion's pixel bounds mapped into the drawn image rectangle, bottom-left origin.
    static QRectF mappedBounds(const Rect& bounds, const QRectF& drawn, QSize imageSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImageRef image_;
    std::vector<PrivateHandoffSuggestion> suggestions_;
    PrivateHandoffRenderer::Decisions decisions_;
};

} // namespace zentrope
