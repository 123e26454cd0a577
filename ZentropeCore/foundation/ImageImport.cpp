#include "ImageImport.h"

#include "ImageSizeLimits.h"
#include "SvgRasterisation.h"

#include "ZentropeLocalisation.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <optional>
#include <utility>

namespace zentrope {

QString ImageImportError::message() const {
    switch (kind_) {
    case Kind::unreadableFile: return L("Zentrope could not read that image file.");
    case Kind::oversized: return LF("That image is too large to open (%1$ld×%2$ld pixels).", width_, height_);
    case Kind::noImage: return L("The clipboard does not contain an image.");
    case Kind::unsupported: return L("Zentrope does not support that image format.");
    case Kind::invalid: return L("Zentrope could not decode that image.");
    case Kind::tooComplex: return L("That drawing is too complex to open.");
    case Kind::emptyFile: return L("That file is empty: it holds no image.");
    }
    return {};
}

namespace {

using Result = ImageImport::Result;

// The most bytes a pixel may take while decoding (floating-point RGBA), and room for a
// decoder's own buffers: the allocation limit follows the canvas that passed the gate.
constexpr qint64 decodingBytesPerPixel = 16;
constexpr qint64 decodingMarginMiB = 1;
constexpr quint16 exifOrientationTag = 0x0112;

// Formats drawn from instructions, whose cost the pixel size does not bound.
bool isVectorFormat(const QByteArray& format) { return format == "svg" || format == "svgz"; }

// The allocation limit Qt's decoders keep to, in MiB, for a canvas of this size.
int allocationLimitMiB(QSize canvas) {
    const qint64 bytes = qint64(canvas.width()) * canvas.height() * decodingBytesPerPixel;
    return int((bytes >> 20) + decodingMarginMiB + 1);
}

// The canvas the decoder allocates, which may be larger than the first frame the reader
// reports: a GIF's logical screen. Other formats allocate what the reader reports.
QSize decodedCanvas(QIODevice& device, const QByteArray& format, QSize frame) {
    if (format != "gif") return frame;
    const QByteArray header = device.peek(10);
    if (header.size() < 10) return frame;
    const QSize screen(qFromLittleEndian<quint16>(header.constData() + 6), qFromLittleEndian<quint16>(header.constData() + 8));
    return frame.expandedTo(screen);
}

// ---- What Qt's JPEG reader does not tell: the raw orientation value (Qt maps values outside
// 1…8 to "none") and whether the file ends (Qt fills a truncated scan with grey and succeeds).

struct JpegFacts {
    std::optional<quint32> orientation;
    bool complete = false;
};

// Reads the orientation tag of IFD0 from an EXIF TIFF block; none when absent or not a number.
std::optional<quint32> exifOrientation(const QByteArray& tiff) {
    const bool little = tiff.startsWith("II");
    if (!little && !tiff.startsWith("MM")) return std::nullopt;
    const auto number = [&](qint64 at, int size) -> std::optional<quint32> {
        if (at < 0 || at + size > tiff.size()) return std::nullopt;
        const uchar* p = reinterpret_cast<const uchar*>(tiff.constData()) + at;
        if (size == 2) return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    const auto ifd = number(4, 4);
    if (number(2, 2) != 42u || !ifd) return std::nullopt;
    const quint32 entries = number(*ifd, 2).value_or(0);
    for (quint32 i = 0; i < entries; ++i) {
        const qint64 entry = qint64(*ifd) + 2 + 12 * qint64(i);
        if (number(entry, 2) != exifOrientationTag) continue;
        if (number(entry + 4, 4).value_or(0) == 0) return std::nullopt;
        const auto type = number(entry + 2, 2);
        if (type == 3u) return number(entry + 8, 2); // SHORT
        if (type == 4u) return number(entry + 8, 4); // LONG
        return std::nullopt;
    }
    return std::nullopt;
}

// Within a scan only the end-of-image marker is FF D9 (data bytes FF are stuffed), so its
// presence anywhere after the first scan starts tells a whole file from a truncated one.
// Searched from the end, where it normally is.
bool hasEndOfImage(QIODevice& device, qint64 from) {
    constexpr qint64 chunk = 64 * 1024;
    qint64 end = device.size();
    while (end - from >= 2) {
        const qint64 start = std::max(from, end - chunk);
        if (!device.seek(start)) return false;
        if (device.read(end - start).contains("\xFF\xD9")) return true;
        if (start == from) return false;
        end = start + 1; // a marker split between two chunks is still found
    }
    return false;
}

// Next marker code, skipping stray bytes and fill bytes as libjpeg does.
std::optional<uchar> nextMarker(QIODevice& device) {
    char c = 0;
    do {
        if (!device.getChar(&c)) return std::nullopt;
    } while (uchar(c) != 0xFF);
    do {
        if (!device.getChar(&c)) return std::nullopt;
    } while (uchar(c) == 0xFF);
    return uchar(c);
}

// Walks the markers up to the first scan. None when the data is not a JPEG.
std::optional<JpegFacts> inspectJpeg(QIODevice& device) {
    if (device.peek(3) != QByteArrayView("\xFF\xD8\xFF")) return std::nullopt;
    JpegFacts facts;
    bool exifRead = false;
    device.seek(2);
    while (const auto marker = nextMarker(device)) {
        if (*marker == 0xD9) break;
        if (*marker == 0x01 || (*marker >= 0xD0 && *marker <= 0xD7)) continue; // no length
        const QByteArray lengthBytes = device.read(2);
        if (lengthBytes.size() < 2) break;
        const qint64 length = qFromBigEndian<quint16>(lengthBytes.constData());
        if (length < 2) break;
        if (*marker == 0xDA) {
            facts.complete = hasEndOfImage(device, device.pos());
            break;
        }
        if (*marker == 0xE1 && !exifRead) {
            const QByteArray segment = device.read(length - 2);
            if (segment.startsWith(QByteArrayView("Exif\0\0", 6))) {
                exifRead = true;
                facts.orientation = exifOrientation(segment.mid(6));
            }
        } else if (!device.seek(device.pos() + length - 2)) {
            break;
        }
    }
    return facts;
}

// ---- Decoding.

std::optional<ImageImportError> checkLimits(qint64 width, qint64 height) {
    const qint64 pixels = width * height;
    if (width > ImageSizeLimits::maximumSide || height > ImageSizeLimits::maximumSide || pixels > ImageSizeLimits::maximumPixels ||
        pixels * 4 > ImageSizeLimits::maximumBytes)
        return ImageImportError::oversized(width, height);
    return std::nullopt;
}

// Whether the stored orientation turns the image by a quarter (EXIF 5…8), or invalid.
std::expected<bool, ImageImportError> turnsByQuarter(const std::optional<JpegFacts>& jpeg, QImageReader& reader) {
    if (!jpeg) return bool(reader.transformation() & QImageIOHandler::TransformationRotate90);
    if (!jpeg->orientation) return false;
    if (*jpeg->orientation < 1 || *jpeg->orientation > 8) return std::unexpected(ImageImportError::invalid());
    return *jpeg->orientation >= 5;
}

// Sixteen-bit and floating-point decodes become 8-bit, the depth the size limits count.
void makeEightBit(QImage& image) {
    if (image.depth() <= 32) return;
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBX8888);
}

// Qt's reader would draw the whole document at once, however long that takes.
Result decodeVector(QIODevice& device) {
    device.seek(0);
    if (device.size() > SvgRasterisation::maximumDocumentBytes) return std::unexpected(ImageImportError::tooComplex());
    auto image = SvgRasterisation::rasterise(device.readAll(), [](QSize size) { return checkLimits(size.width(), size.height()); });
    if (!image) return std::unexpected(image.error());
    return ActiveCapture(makeImageRef(std::move(*image)), 1);
}

Result decode(QIODevice& device, ImageImport::VectorImages vectors) {
    const std::optional<JpegFacts> jpeg = inspectJpeg(device);
    device.seek(0);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format.isEmpty() || (isVectorFormat(format) && vectors == ImageImport::VectorImages::refused))
        return std::unexpected(ImageImportError::unsupported());
    if (isVectorFormat(format)) return decodeVector(device);
    const QSize stored = reader.size();
    if (stored.width() < 1 || stored.height() < 1) return std::unexpected(ImageImportError::invalid());
    const auto quarter = turnsByQuarter(jpeg, reader);
    if (!quarter) return std::unexpected(quarter.error());
    const QSize oriented = *quarter ? stored.transposed() : stored;
    // The gate reads the canvas the decoder will allocate, not only the frame it reports.
    const QSize canvas = decodedCanvas(device, format, oriented);
    if (auto error = checkLimits(canvas.width(), canvas.height())) return std::unexpected(*error);
    if (jpeg && !jpeg->complete) return std::unexpected(ImageImportError::invalid());

    reader.setAutoTransform(true);
    // Qt's limit is one setting for the whole process, shared with every other decoder: it
    // only ever grows to what a canvas that passed the gate needs, never shrinks under them.
    if (const int needed = allocationLimitMiB(canvas); QImageReader::allocationLimit() < needed)
        QImageReader::setAllocationLimit(needed);
    QImage image;
    // A header that lies about the size must not give a capture of another size.
    if (!reader.read(&image) || (image.size() != oriented && image.size() != canvas))
        return std::unexpected(ImageImportError::invalid());
    makeEightBit(image);
    return ActiveCapture(makeImageRef(std::move(image)), 1);
}

Result loadFile(const QString& path, const QUrl& url) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::unexpected(ImageImportError::unreadableFile(url));
    if (file.size() == 0) return std::unexpected(ImageImportError::emptyFile());
    return decode(file, ImageImport::VectorImages::accepted);
}

// text/uri-list: one URL a line, lines starting with "#" are comments.
QList<QUrl> fileURLs(const QByteArray& uriList) {
    QList<QUrl> urls;
    for (const QByteArray& line : uriList.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
        const QUrl url = QUrl::fromEncoded(trimmed);
        if (url.isLocalFile()) urls.append(url);
    }
    return urls;
}

} // namespace

Result ImageImport::load(const QString& filePath) { return loadFile(filePath, QUrl::fromLocalFile(filePath)); }

QStringList ImageImport::filePatterns() {
    // Each extension with the reader format that decodes it.
    static constexpr std::pair<const char*, const char*> extensions[] = {
        {"png", "png"},   {"jpg", "jpeg"},  {"jpeg", "jpeg"}, {"gif", "gif"},   {"bmp", "bmp"},  {"tif", "tiff"},
        {"tiff", "tiff"}, {"webp", "webp"}, {"heic", "heic"}, {"heif", "heif"}, {"svg", "svg"}, {"svgz", "svgz"}};
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList patterns;
    for (const auto& [extension, format] : extensions)
        if (readable.contains(QByteArray(format))) patterns.append(QStringLiteral("*.") + QLatin1String(extension));
    return patterns;
}

Result ImageImport::loadURL(const QUrl& url) {
    if (!url.isLocalFile()) return std::unexpected(ImageImportError::unreadableFile(url));
    return loadFile(url.toLocalFile(), url);
}

Result ImageImport::load(const QByteArray& data, VectorImages vectors) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return decode(buffer, vectors);
}

Result ImageImport::load(const platform::Clipboard& clipboard) { return load(clipboard.items()); }

Result ImageImport::load(const std::vector<platform::ClipboardItem>& items) {
    std::optional<ImageImportError> firstFailure;
    const auto remember = [&](const ImageImportError& error) {
        if (!firstFailure) firstFailure = error;
    };
    // Image data first; text/uri-list is not an image type, its files come after.
    for (const platform::ClipboardItem& item : items) {
        for (const auto& [type, data] : item.representations()) {
            if (!type.startsWith(QStringLiteral("image/"))) continue;
            Result capture = data.isEmpty() ? Result(std::unexpected(ImageImportError::invalid()))
                                            : load(data, VectorImages::refused);
            if (capture) return capture;
            remember(capture.error());
        }
    }
    for (const platform::ClipboardItem& item : items) {
        for (const QUrl& url : fileURLs(item.data(platform::ClipboardType::uriList).value_or(QByteArray()))) {
            Result capture = loadURL(url);
            if (capture) return capture;
            remember(capture.error());
        }
    }
    return std::unexpected(firstFailure.value_or(ImageImportError::noImage()));
}

} // namespace zentrope
