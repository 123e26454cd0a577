#include "AutoRedactPrewarmer.h"

#include <QFont>
#include <QImage>
#include <QPainter>

namespace zentrope::AutoRedactPrewarmer {

ImageRef syntheticTextImage() {
    constexpr int width = 640, height = 128;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return nullptr;
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(32);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The text origin is the baseline's start, 48 pixels above the bottom edge.
    painter.drawText(QPointF(24, height - 48), QStringLiteral("Zentrope Auto Redact 12345"));
    painter.end();
    return makeImageRef(std::move(image));
}

} // namespace zentrope::AutoRedactPrewarmer
