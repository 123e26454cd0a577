// Image bytes from other programs (clipboard, automation, agents): any bytes must decode or be
// refused, within the size gate, without the decoder allocating past it. EXIF orientation is
// read by our own parser on the way.

#include "ImageImport.h"
#include "ImageSizeLimits.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>

using namespace zentrope;

namespace {

constexpr qint64 maximumFuzzedPixels = 4'000'000;

bool isLargeWithinTheGate(QSize size) {
    return ImageSizeLimits::isRenderable(size) && qint64(size.width()) * size.height() > maximumFuzzedPixels;
}

// Qt reports a GIF's size from its first frame, while its canvas is the logical screen.
QSize gifScreen(const QByteArray& bytes) {
    if (bytes.size() < 10 || !bytes.startsWith("GIF8")) return {};
    const auto word = [&](int at) { return int(uchar(bytes[at])) | int(uchar(bytes[at + 1])) << 8; };
    return {word(6), word(8)};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    // A valid image that declares tens of megapixels within the gate is imported whole, and the
    // capture's PNG encoding touches every pixel: in this instrumented build that takes minutes
    // and says nothing about parsing. Such sizes are left to the size-limit tests.
    QBuffer declaredBytes;
    declaredBytes.setData(bytes);
    declaredBytes.open(QIODevice::ReadOnly);
    if (isLargeWithinTheGate(QImageReader(&declaredBytes).size()) || isLargeWithinTheGate(gifScreen(bytes))) return 0;
    const ImageImport::Result result = ImageImport::load(bytes, ImageImport::VectorImages::refused);
    if (result && !ImageSizeLimits::isRenderable(result->image()->size())) std::abort();
    if (!result) (void)result.error().message();
    return 0;
}
