#pragma once

#include "FaceDetector.h"

namespace zentrope::platform {

// dlib's HOG frontal face detector (FrontalFaceScan) on the image in grey, scaled by
// detectionScale.
class DlibFaceDetector final : public FaceDetector {
public:
    std::expected<std::vector<DetectedFace>, QString> detect(const QImage& image) override;
};

} // namespace zentrope::platform
