#pragma once

#include "BarcodeDetector.h"

#include <QMutex>
#include <QSize>

#include <functional>

namespace zentrope::platform {

// Answers every detection from a function of the image, and remembers the sizes it was asked.
class FakeBarcodeDetector final : public BarcodeDetector {
public:
    std::function<std::vector<DetectedBarcode>(const QImage&)> answer;

    std::vector<DetectedBarcode> detectQRCodes(const QImage& image) override;
    std::vector<QSize> requestedSizes() const;

private:
    mutable QMutex mutex_;
    std::vector<QSize> requestedSizes_;
};

} // namespace zentrope::platform
