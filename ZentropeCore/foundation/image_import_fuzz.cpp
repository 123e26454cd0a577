// Image bytes from other programs (clipboard, automation, agents): any bytes must decode or be
// refused, within the size gate, without the decoder allocating past it. EXIF orientation is
// read by our own parser on the way.

#include "ImageImport.h"
#include "ImageSizeLimits.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

using namespace zentrope;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const ImageImport::Result result = ImageImport::load(bytes, ImageImport::VectorImages::refused);
    if (result && !ImageSizeLimits::isRenderable(result->image()->size())) std::abort();
    if (!result) (void)result.error().message();
    return 0;
}
