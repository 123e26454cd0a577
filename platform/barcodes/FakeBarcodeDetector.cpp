/*
 * Notes each image's size under the lock, then answers after releasing it, so the answer function
 * may call requestedSizes() without a deadlock.
 */
#include "FakeBarcodeDetector.h"

#include <QImage>

namespace zentrope::platform {

std::vector<DetectedBarcode> FakeBarcodeDetector::detectQRCodes(const QImage& image)
{
    {
        QMutexLocker lock(&mutex_);
        requestedSizes_.push_back(image.size());
    }
    return answer ? answer(image) : std::vector<DetectedBarcode>{};
}

std::vector<QSize> FakeBarcodeDetector::requestedSizes() const
{
    QMutexLocker lock(&mutex_);
    return requestedSizes_;
}

} // namespace zentrope::platform
