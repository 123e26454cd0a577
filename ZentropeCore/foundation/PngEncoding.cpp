#include "PngEncoding.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageWriter>

namespace zentrope {

namespace {

// Qt maps the compression setting 0…100 onto zlib's levels 0…9; 40 is level 3, the strongest
// of zlib's fast strategy. On screen content it encodes about a fifth faster than the default
// level for files about a quarter larger, which suits an encoder that runs for every capture.
constexpr int compression = 40;

// Text chunks of a decoded file (comments, software names) must not travel into our PNGs.
// The copy shares the pixels, so dropping them costs no pixel copy.
QImage withoutText(const QImage& image) {
    QImage bare(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
    bare.setColorTable(image.colorTable());
    bare.setColorSpace(image.colorSpace());
    bare.setDotsPerMeterX(image.dotsPerMeterX());
    bare.setDotsPerMeterY(image.dotsPerMeterY());
    return bare;
}

} // namespace

std::optional<QByteArray> encodePNG(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(compression);
    const bool written = image.textKeys().isEmpty() ? writer.write(image) : writer.write(withoutText(image));
    if (!written || data.isEmpty()) return std::nullopt;
    return data;
}

} // namespace zentrope
