#pragma once

// Finds frontal faces in an image. Boxes are normalised to the whole image (0…1, origin at the
// bottom left). The Linux implementation is dlib's HOG frontal face detector, which looks through
// an 80-pixel window: it reads the image scaled so that the detector's work stays within a fixed
// number of pixels, up to twice the image's size. Faces are found from about 40 pixels across in
// captures up to about two megapixels (1920 × 1080), from about 80 pixels at eight megapixels,
// and proportionally larger beyond. Tests use FakeFaceDetector.

#include "Geometry.h"

#include <QSize>
#include <QString>

#include <expected>
#include <memory>
#include <vector>

class QImage;

namespace zentrope::platform {

struct DetectedFace {
    Rect bounds;
    // 1 / (1 + e^(−score)): the detector's own threshold of 0 is 0.5.
    float confidence = 1;
    friend bool operator==(const DetectedFace&, const DetectedFace&) = default;
};

class FaceDetector {
public:
    virtual ~FaceDetector() = default;

    // Every face, most confident first. Runs on the calling thread; several may run at once.
    // The error is a description of why the detector could not run.
    virtual std::expected<std::vector<DetectedFace>, QString> detect(const QImage& image) = 0;

    // The pixels one detection reads at most: about a second of work.
    static constexpr qint64 maximumDetectionPixels = 8'000'000;
    // The factor the image is scaled by before detection: up to 2, less for large images, so
    // that the scaled image has at most maximumDetectionPixels.
    static double detectionScale(QSize size);

    // dlib's detector unless another was set.
    static std::shared_ptr<FaceDetector> shared();
    static void setShared(std::shared_ptr<FaceDetector> detector);
};

// Gives the faces (or the failure) it was set up with.
class FakeFaceDetector final : public FaceDetector {
public:
    explicit FakeFaceDetector(std::expected<std::vector<DetectedFace>, QString> result) : result_(std::move(result)) {}
    std::expected<std::vector<DetectedFace>, QString> detect(const QImage&) override { return result_; }

private:
    std::expected<std::vector<DetectedFace>, QString> result_;
};

} // namespace zentrope::platform
