#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QString>

#include <initializer_list>
#include <utility>

// Test images: lines of black text in the pinned test font (DejaVu Sans) on white, and PNG bytes
// as a capture arrives over the bus or from a file.
namespace zentrope::testing {

struct TextLine {
    QPointF baseline;
    QString text;
};

inline QImage textImage(QSize size, int pixelSize, const QList<TextLine>& lines) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (const TextLine& line : lines) painter.drawText(line.baseline, line.text);
    return image;
}

// With a PNG text chunk for each key and value given.
inline QByteArray pngBytes(const QImage& image, std::initializer_list<std::pair<QString, QString>> texts = {}) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    for (const auto& [key, value] : texts) writer.setText(key, value);
    writer.write(image);
    return png;
}

} // namespace zentrope::testing
