#pragma once

// Finds QR codes in an image. Boxes are normalised to the image (0…1, origin at the bottom
// left). The Linux implementation runs ZXing-cpp; tests use FakeBarcodeDetector.

#include "Geometry.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QImage;

namespace zentrope::platform {

struct DetectedBarcode {
    // The symbol's content as text; none when it carries no text.
    std::optional<QString> payload;
    // 1 for a decoded symbol.
    float confidence = 0;
    Rect boundingBox;
    friend bool operator==(const DetectedBarcode&, const DetectedBarcode&) = default;
};

class BarcodeDetector {
public:
    virtual ~BarcodeDetector() = default;

    // The QR codes of the image, on the calling thread; safe from several threads at once.
    virtual std::vector<DetectedBarcode> detectQRCodes(const QImage& image) = 0;

    // The detector the readers use: ZXing unless another was set.
    static std::shared_ptr<BarcodeDetector> shared();
    static void setShared(std::shared_ptr<BarcodeDetector> detector);
};

} // namespace zentrope::platform
