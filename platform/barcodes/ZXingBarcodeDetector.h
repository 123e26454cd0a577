#pragma once

#include "BarcodeDetector.h"

namespace zentrope::platform {

// QR codes through ZXing-cpp, read straight from the image's pixels when their layout allows.
class ZXingBarcodeDetector final : public BarcodeDetector {
public:
    std::vector<DetectedBarcode> detectQRCodes(const QImage& image) override;
};

} // namespace zentrope::platform
