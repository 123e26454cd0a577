#include "ImageFormatPlugins.h"

#include "Dispatch.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <mutex>

namespace zentrope::ImageFormatPlugins {

void loadAhead() {
    static std::once_flag started;
    std::call_once(started, [] {
        platform::globalAsync(
            [] {
                // Bytes of no format: the reader asks every plug-in whether it can read them.
                QByteArray bytes("?");
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                (void)QImageReader(&buffer).canRead();
            },
            platform::QualityOfService::userInitiated);
    });
}

} // namespace zentrope::ImageFormatPlugins
