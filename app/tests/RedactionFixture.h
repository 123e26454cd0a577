#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

// The image the redaction black-box tests send over the bus.
namespace zentrope::testing {

// Two lines of text, the e-mail address on top and an order number below, as PNG with a text
// chunk that names the address.
inline QByteArray redactionFixturePNG() {
    QImage image(700, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(28);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(30, 60), QStringLiteral("jane.doe@example.com"));
        painter.drawText(QPointF(30, 150), QStringLiteral("Order ACME-123456"));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    writer.setText(QStringLiteral("Author"), QStringLiteral("jane.doe@example.com"));
    writer.write(image);
    return png;
}

// The rows of the fixture's two lines.
inline constexpr int emailTop = 20, emailBottom = 75;
inline constexpr int orderTop = 110, orderBottom = 165;

// Whether any ink of the band of rows [top, bottom) survived.
inline bool hasInk(const QImage& image, int top, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100 && qGray(image.pixel(x, y)) > 0) return true;
    return false;
}

} // namespace zentrope::testing
