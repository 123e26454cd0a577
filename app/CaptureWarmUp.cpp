#include "CaptureWarmUp.h"

#include "CaptureServicing.h"
#include "Dispatch.h"
#include "PngEncoding.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace zentrope {

void warmCapturePath(CaptureServicing& service) {
    QGuiApplication::clipboard();
    service.availableWindowSelections([](auto) {});
    platform::globalAsync([] {
        // Tall enough to be cut into a strip for every pool thread, so that all of them start.
        QImage picture(512, 4096, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) picture.scanLine(y)[0] = uchar(y);
        (void)encodePNG(picture);
    }, platform::QualityOfService::background);
}

} // namespace zentrope
