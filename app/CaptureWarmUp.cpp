#include "CaptureWarmUp.h"

#include "CaptureServicing.h"
#include "Dispatch.h"
#include "PngEncoding.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <malloc.h>

namespace zentrope {

void warmCapturePath(CaptureServicing& service) {
    QGuiApplication::clipboard();
    service.availableWindowSelections([](auto) {});
    platform::globalAsync([] {
        // Tall enough to be cut into a strip for every pool thread, so that all of them start.
        QImage picture(512, 4096, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) picture.scanLine(y)[0] = uchar(y);
        (void)encodePNG(picture);
        // Start-up is over: give back what it freed. Each pool thread's allocator arena would
        // otherwise keep the encoder's strip buffers, and the main heap what reading fonts,
        // tables and drawings left free, resident for as long as the program idles.
        malloc_trim(0);
    }, platform::QualityOfService::background);
}

} // namespace zentrope
