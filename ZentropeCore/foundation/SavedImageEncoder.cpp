/*
 * Turns a bitmap into the bytes of a PNG, JPEG or PDF file and names each format's extension, MIME
 * type and title. data() leads the way: for PNG and JPEG it first reduces the image if asked, JPEG
 * is then flattened onto white, and the result is encoded. A failed flattening or JPEG encoding
 * gives none, whereas a failed reduction lets the full-size image through.
 */
#include "SavedImageEncoder.h"

#include "PDFPageExporter.h"
#include "PngEncoding.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zentrope {

QString fileExtension(SavedImageFormat format) { return rawValue(format); }

QString contentType(SavedImageFormat format) {
    switch (format) {
    case SavedImageFormat::png: return QStringLiteral("image/png");
    case SavedImageFormat::jpeg: return QStringLiteral("image/jpeg");
    case SavedImageFormat::pdf: return QStringLiteral("application/pdf");
    }
    return QStringLiteral("image/png");
}

QString popUpTitle(SavedImageFormat format) { return rawValue(format).toUpper(); }

std::optional<SavedImageFormat> savedImageFormatFromFileExtension(const QString& extension) {
    const QString lower = extension.toLower();
    // Handled apart because the raw value of the format is "jpeg".
    if (lower == QStringLiteral("jpg")) return SavedImageFormat::jpeg;
    return fromRawValue<SavedImageFormat>(lower);
}

namespace SavedImageEncoder {
namespace {

constexpr int jpegQuality = 90;

std::optional<QByteArray> jpegData(const QImage& image) {
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared first so that it outlives the
    // buffer.
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(image) || bytes.isEmpty()) return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QByteArray> data(const QImage& image, SavedImageFormat format, bool oneX, double scale) {
    if (image.isNull()) return std::nullopt;
    switch (format) {
    case SavedImageFormat::png:
        return encodePNG(oneX ? resizedToOneX(image, scale) : image);
    case SavedImageFormat::jpeg: {
        // JPEG has no alpha channel, so transparent pixels need a background. Reducing first
        // leaves fewer pixels to blend.
        const std::optional<QImage> flat = flattenedOnWhite(oneX ? resizedToOneX(image, scale) : image);
        if (!flat) return std::nullopt;
        return jpegData(*flat);
    }
    case SavedImageFormat::pdf:
        return PDFPageExporter::data(image, scale);
    }
    return std::nullopt;
}

QImage resizedToOneX(const QImage& image, double scale) {
    // std::max(NaN, 1.0) would return NaN, hence the separate test. Scales below 1 count as 1, so
    // the image is never enlarged.
    const double s = std::isnan(scale) ? 1.0 : std::max(scale, 1.0);
    // At scale 2, 101 by 1 pixels give 50.5 and 0.5, which round to 51 by 1. At scale 3 a side of
    // 1 would round to 0, and the lower bound keeps it at 1.
    const QSize target(std::max(1L, std::lround(image.width() / s)), std::max(1L, std::lround(image.height() / s)));
    // A null image needs its own test: its size is 0 by 0 but its target is 1 by 1.
    if (image.isNull() || target == image.size()) return image;
    // Area-averaging reduction, then the pixel layout every bitmap of the system uses.
    const QImage reduced = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    return reduced.isNull() ? image : reduced;
}

std::optional<QImage> flattenedOnWhite(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QImage flat(image.size(), QImage::Format_RGBA8888_Premultiplied);
    if (flat.isNull()) return std::nullopt;
    flat.fill(Qt::white);
    QPainter painter(&flat);
    if (!painter.isActive()) return std::nullopt;
    // Both rectangles are in pixels, so an image with a device pixel ratio of 2 still fills the
    // whole target.
    painter.drawImage(flat.rect(), image, image.rect());
    // Without this the painter would still be active on flat while flat is moved into the result.
    painter.end();
    return flat;
}

} // namespace SavedImageEncoder
} // namespace zentrope
