#include "BarcodeDetector.h"

#include "ZXingBarcodeDetector.h"

#include "SharedService.h"

namespace zentrope::platform {

std::shared_ptr<BarcodeDetector> BarcodeDetector::shared()
{
    return SharedService<BarcodeDetector, ZXingBarcodeDetector>::get();
}

void BarcodeDetector::setShared(std::shared_ptr<BarcodeDetector> detector)
{
    SharedService<BarcodeDetector, ZXingBarcodeDetector>::set(std::move(detector));
}

} // namespace zentrope::platform
