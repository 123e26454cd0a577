#include "BarcodeDetector.h"

#include "ZXingBarcodeDetector.h"

#include <QMutex>

namespace zentrope::platform {

namespace {
QMutex sharedMutex;
std::shared_ptr<BarcodeDetector>& sharedSlot()
{
    static std::shared_ptr<BarcodeDetector> slot;
    return slot;
}
} // namespace

std::shared_ptr<BarcodeDetector> BarcodeDetector::shared()
{
    QMutexLocker lock(&sharedMutex);
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<ZXingBarcodeDetector>();
    return slot;
}

void BarcodeDetector::setShared(std::shared_ptr<BarcodeDetector> detector)
{
    QMutexLocker lock(&sharedMutex);
    sharedSlot() = std::move(detector);
}

} // namespace zentrope::platform
