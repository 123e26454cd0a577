/*
 * Renders a mock capture in a given frame style and wraps the result in a small rounded preview
 * widget. The mock image is painted once and reused; view() passes it through the frame
 * configuration, scales the result to fit the card and hands back a widget without a parent, which
 * the caller must place or delete.
 */
#include "WorkflowFramePreview.h"

#include "EditorFramePreviewImageView.h"
#include "ZentropeLocalisation.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace zentrope::WorkflowFramePreview {

namespace {

constexpr QSize placeholderSize(600, 400);
constexpr double maximumWidth = 516;
constexpr double maximumHeight = 190;
constexpr double cornerRadius = 6;

QImage makePlaceholder() {
    QImage image(placeholderSize, QImage::Format_ARGB32_Premultiplied);
    const auto grey = [](double white) { return QColor::fromRgbF(float(white), float(white), float(white)); };
    // Drawn from the bottom left, like the frame renderer thinks of its images.
    const auto fromBottom = [](int x, int y, int width, int height) {
        // Turns a bottom-based y into Qt's top-based one: the title bar at y 360 with height 40
        // starts at 400 - 360 - 40 = 0, the top edge.
        return QRect(x, placeholderSize.height() - y - height, width, height);
    };
    image.fill(grey(0.98));
    QPainter painter(&image);
    painter.fillRect(fromBottom(0, 360, 600, 40), grey(0.92));
    for (const auto& [y, width] : {std::pair{310, 360}, {280, 460}, {250, 280}})
        painter.fillRect(fromBottom(40, y, width, 14), grey(0.82));
    painter.fillRect(fromBottom(40, 50, 520, 160), QColor::fromRgbF(0.25f, 0.5f, 0.95f, 0.3f));
    return image;
}

} // namespace

const QImage& placeholder() {
    static const QImage image = makePlaceholder();
    return image;
}

QSize fittedSize(QSize imageSize) {
    // An empty size would divide by zero below.
    if (imageSize.isEmpty()) return {};
    // The tighter limit wins, and 1.0 prevents enlarging. For 600 x 400 the factors are 0.86 and
    // 0.475, which gives 285 x 190.
    const double scale = std::min({maximumWidth / imageSize.width(), maximumHeight / imageSize.height(), 1.0});
    return {int(std::lround(imageSize.width() * scale)), int(std::lround(imageSize.height() * scale))};
}

EditorFramePreviewImageView* view(const ShareReadyFrameConfiguration& configuration) {
    static const ImageRef source = makeImageRef(placeholder());
    const ImageRef rendered = configuration.render(source);
    if (!rendered || rendered->isNull()) return nullptr;
    auto* preview = new EditorFramePreviewImageView;
    preview->setImage(*rendered);
    preview->setAccessibleName(L("Share-ready frame preview"));
    const QSize size = fittedSize(rendered->size());
    preview->setFixedSize(size);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(QPointF(), QSizeF(size)), cornerRadius, cornerRadius);
    // The mask cuts the widget itself to the rounded outline, so its corners show what lies
    // behind.
    preview->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    return preview;
}

} // namespace zentrope::WorkflowFramePreview
