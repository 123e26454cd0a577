#include "AutoRedactPrewarmer.h"

#include <QFont>
#include <QPainter>

namespace zentrope {

QImage AutoRedactPrewarmer::syntheticTextImage() {
    constexpr int width = 640, height = 128;
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(32);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The baseline is 48 pixels above the bottom edge; Qt counts from the top.
    painter.drawText(QPointF(24, height - 48), QStringLiteral("Zentrope Auto Redact 12345"));
    return image;
}

} // namespace zentrope
