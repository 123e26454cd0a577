/*
 * Prepares images and coordinates for an agent's reply. sentSize() is the shared rule behind both
 * the encoded PNG and the size stated in the summary, so picture and text agree. Boxes go through
 * topLeft() and stay in full-size pixels, whatever size is sent.
 */
#include "AgentImageWork.h"

#include "PngEncoding.h"

#include <QColorSpace>
#include <QPainter>
#include <QStringList>

#include <cmath>

namespace zentrope::AgentImageWork {

namespace {

// Drops any fraction, which loses nothing for boxes that topLeft() has already made whole.
QString number(double value) { return QString::number(static_cast<long long>(value)); }

QString sizeText(long width, long height) { return QStringLiteral("%1×%2 px").arg(width).arg(height); }

} // namespace

// With a maximum of 1568, 3000×2000 gives a scale of about 0.5227 and so 1568×1045. A 10000×1
// strip would round to a height of 0, which the lower bound raises to 1.
SentSize sentSize(long width, long height, long maximum) {
    const long longSide = std::max(width, height);
    if (maximum >= longSide || longSide <= 0) return {width, height};
    const double scale = double(maximum) / double(longSide);
    return {std::max(1L, std::lround(double(width) * scale)), std::max(1L, std::lround(scale * double(height)))};
}

std::optional<QString> pngBase64(const QImage& image, long maximum) {
    if (image.isNull()) return std::nullopt;
    const SentSize sent = sentSize(image.width(), image.height(), maximum);
    std::optional<QByteArray> png;
    if (sent == SentSize{image.width(), image.height()}) {
        png = encodePNG(image);
    } else {
        QImage scaled(int(sent.width), int(sent.height), QImage::Format_RGBA8888_Premultiplied);
        if (scaled.isNull()) return std::nullopt;
        // A new QImage has undefined pixels, and drawing a translucent image over them would blend
        // them in.
        scaled.fill(Qt::transparent);
        scaled.setColorSpace(QColorSpace(QColorSpace::SRgb));
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, double(sent.width), double(sent.height)), image);
        // Painting must be finished before the image is encoded.
        painter.end();
        png = encodePNG(scaled);
    }
    if (!png) return std::nullopt;
    return QString::fromLatin1(png->toBase64());
}

// A rect with y 20 and height 40 in an image 100 high has its top edge at 60, so it starts at y 40
// from the top.
Rect topLeft(const Rect& rect, double imageHeight) {
    return Rect(rect.minX(), imageHeight - rect.maxY(), rect.width(), rect.height()).integral();
}

QString boxList(const std::vector<Rect>& rects, double imageHeight) {
    QStringList lines;
    for (const Rect& rect : rects) {
        const Rect box = topLeft(rect, imageHeight);
        lines.append(QStringLiteral("x %1, y %2, width %3, height %4")
                         .arg(number(box.minX()), number(box.minY()), number(box.width()), number(box.height())));
    }
    return lines.join(u'\n');
}

QString captureSummary(const QString& label, const QImage& image, long redactions) {
    // The two-argument arg() fills both markers in one pass, so a label that contains %2 stays
    // unchanged.
    QStringList parts{QStringLiteral("Captured %1: %2").arg(label, sizeText(image.width(), image.height()))};
    const SentSize sent = sentSize(image.width(), image.height(), maximumLongSide);
    if (sent.width != image.width())
        parts.append(QStringLiteral("sent at %1; read_text, read_table, read_code and find_text use the full size")
                         .arg(sizeText(sent.width, sent.height)));
    if (redactions > 0)
        parts.append(QStringLiteral("Auto Redact: %1 redacted %2").arg(redactions).arg(redactions == 1 ? "area" : "areas"));
    return parts.join(QStringLiteral("; ")) + u'.';
}

} // namespace zentrope::AgentImageWork
