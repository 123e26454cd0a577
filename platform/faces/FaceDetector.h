#pragma once

// Finds frontal faces in an image. Boxes are normalised to the whole image (0…1, origin at the
// bottom left). The Linux implementation is dlib's HOG frontal face detector, which looks through
// an 80-pixel window: one detection reads an image scaled so that its work stays within a fixed
// number of pixels, up to twice the image's size, which finds faces from about 40 pixels across
// in captures up to about two megapixels. Larger captures are read twice: whole, scaled down, for
// the large faces, and in overlapping tiles at up to twice their size, each within that number of
// pixels, for the small ones, the tiles in parallel on the pool. The tiles of one scan together
// stay within maximumScanPixels, so faces from about 40 pixels are found up to about 50
// megapixels (a 6500 × 6500 or 2560 × 12000 capture), and the smallest face found grows with the
// size beyond. Tests use FakeFaceDetector.

#include "Geometry.h"

#include <QRect>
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
    // The pixels the tiles of one image read at most together: a few seconds on the pool.
    static constexpr qint64 maximumScanPixels = 200'000'000;
    // The factor the image is scaled by before detection: up to 2, less for large images, so
    // that the scaled image has at most maximumDetectionPixels.
    static double detectionScale(QSize size);

    // A part of an image read by one detection: pixels from the top left, the factor the tile is
    // read at.
    struct Tile {
        QRect pixels;
        double scale = 1;
        friend bool operator==(const Tile&, const Tile&) = default;
    };
    // The tiles of an image that is too large to be read whole at twice its size: overlapping,
    // each within maximumDetectionPixels once scaled, together within maximumScanPixels, and
    // overlapping by more than the smallest face the whole image, scaled down, shows the
    // detector. None for an image that is read whole at nearly twice its size (up to about 2.6
    // megapixels).
    static std::vector<Tile> tiles(QSize size);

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
