#include "FaceDetector.h"

#include "FrontalFaceScan.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace zentrope::platform {

namespace {

// dlib's detector looks through an 80-pixel window. Upsampling the image lets it find faces of
// about 80 / scale pixels; the detector's own pyramid then covers the larger ones.
constexpr double largestScale = 2;

QImage greyAtScale(const QImage& image, double scale)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (scale == 1 || grey.isNull()) return grey;
    const QSize size(std::max(int(std::lround(grey.width() * scale)), 1), std::max(int(std::lround(grey.height() * scale)), 1));
    return grey.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

class DlibFaceDetector final : public FaceDetector {
public:
    std::expected<std::vector<DetectedFace>, QString> detect(const QImage& image) override
    {
        if (image.isNull() || image.width() < 1 || image.height() < 1)
            return std::unexpected(QStringLiteral("The image is empty."));
        const QImage grey = greyAtScale(image, FaceDetector::detectionScale(image.size()));
        if (grey.isNull()) return std::unexpected(QStringLiteral("There is not enough memory for face detection."));
        const auto found = scanFrontalFaces(grey.constBits(), grey.width(), grey.height(), long(grey.bytesPerLine()));
        if (!found) return std::unexpected(found.error());
        std::vector<DetectedFace> faces;
        const double width = grey.width(), height = grey.height();
        for (const FrontalFace& face : *found) {
            // Normalised boxes are the same at every scale, so nothing is mapped back by hand.
            const Rect bounds(face.left / width, 1 - face.bottom / height, (face.right - face.left) / width,
                              (face.bottom - face.top) / height);
            faces.push_back({bounds, float(1 / (1 + std::exp(-face.score)))});
        }
        return faces;
    }
};

std::mutex sharedLock;
std::shared_ptr<FaceDetector>& sharedDetector()
{
    static std::shared_ptr<FaceDetector> detector;
    return detector;
}

} // namespace

double FaceDetector::detectionScale(QSize size)
{
    const double pixels = double(std::max(size.width(), 1)) * std::max(size.height(), 1);
    return std::min(largestScale, std::sqrt(double(maximumDetectionPixels) / pixels));
}

std::shared_ptr<FaceDetector> FaceDetector::shared()
{
    std::lock_guard lock(sharedLock);
    if (!sharedDetector()) sharedDetector() = std::make_shared<DlibFaceDetector>();
    return sharedDetector();
}

void FaceDetector::setShared(std::shared_ptr<FaceDetector> detector)
{
    std::lock_guard lock(sharedLock);
    sharedDetector() = std::move(detector);
}

} // namespace zentrope::platform
