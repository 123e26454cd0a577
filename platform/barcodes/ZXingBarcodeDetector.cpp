/*
 * Decodes the QR codes of a QImage: a ZXing view is laid over its pixels, or over a grey copy, and
 * each valid result becomes text plus a box in fractions of the image.
 */
#include "ZXingBarcodeDetector.h"

// Has to stand before the ZXing include: it makes text() return UTF-8 in a std::string, which
// fromStdString expects.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QImage>

#include <algorithm>

namespace zentrope::platform {

namespace {

// A view of the pixels without copying for the layouts ZXing reads; other formats are
// converted to 8-bit grey once.
struct PixelSource {
    // The view points into this copy when one was made, otherwise into the caller's image, which
    // must then outlive it.
    QImage converted;
    ZXing::ImageView view{nullptr, 0, 0, ZXing::ImageFormat::None};

    explicit PixelSource(const QImage& image)
    {
        const QImage* source = &image;
        ZXing::ImageFormat format = ZXing::ImageFormat::None;
        switch (image.format()) {
        case QImage::Format_Grayscale8: format = ZXing::ImageFormat::Lum; break;
        case QImage::Format_RGB888: format = ZXing::ImageFormat::RGB; break;
        case QImage::Format_RGBX8888:
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBA8888_Premultiplied: format = ZXing::ImageFormat::RGBX; break;
        // These formats are 32-bit words, 0xAARRGGBB, so a little-endian machine stores the bytes
        // as blue, green, red, alpha.
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ZXing::ImageFormat::BGRX : ZXing::ImageFormat::XRGB;
            break;
        default:
            converted = image.convertToFormat(QImage::Format_Grayscale8);
            source = &converted;
            format = ZXing::ImageFormat::Lum;
        }
        // QImage pads its own rows to four bytes, so the stride is passed: a grey row 5 pixels
        // wide takes 8.
        view = ZXing::ImageView(source->constBits(), source->width(), source->height(), format,
                                int(source->bytesPerLine()));
    }
};

} // namespace

std::vector<DetectedBarcode> ZXingBarcodeDetector::detectQRCodes(const QImage& image)
{
    std::vector<DetectedBarcode> found;
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return found;
    const PixelSource pixels(image);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    // Finder patterns are found in any orientation; rotated passes only cost time.
    hints.setTryRotate(false);
    const double width = image.width();
    const double height = image.height();
    for (const ZXing::Result& result : ZXing::ReadBarcodes(pixels.view, hints)) {
        if (!result.isValid())
            continue;
        const auto& corners = result.position();
        // Grows from the first corner to the upright box around them all, even for a tilted code.
        // Corners spanning x 40 to 189 and y 200 to 349 in an 800×400 image give x 0.05, y 0.125,
        // width 0.1875, height 0.375.
        int minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
        for (const auto& corner : corners) {
            minX = std::min(minX, corner.x);
            maxX = std::max(maxX, corner.x);
            minY = std::min(minY, corner.y);
            maxY = std::max(maxY, corner.y);
        }
        // Corners are pixel centres in top-left coordinates; the box covers whole pixels and
        // is flipped to a bottom-left origin.
        const Rect box((minX) / width, (height - (maxY + 1)) / height, (maxX - minX + 1) / width,
                       (maxY - minY + 1) / height);
        DetectedBarcode barcode;
        // Binary content leaves the payload unset, yet the code is still reported with its box.
        if (result.contentType() != ZXing::ContentType::Binary)
            barcode.payload = QString::fromStdString(result.text());
        barcode.confidence = 1.0f;
        barcode.boundingBox = box.intersected(Rect(0, 0, 1, 1));
        found.push_back(std::move(barcode));
    }
    return found;
}

} // namespace zentrope::platform
