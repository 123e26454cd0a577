#include "FaceDetector.h"

#include "PluginLoader.h"
#include "SharedService.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace zentrope::platform {

namespace {

// dlib's detector looks through an 80-pixel window. Upsampling the image lets it find faces of
// about 80 / scale pixels; the detector's own pyramid then covers the larger ones.
constexpr double largestScale = 2;

// dlib, from the faces module, loaded by the first detection rather than at start.
class ModuleFaceDetector final : public FaceDetector {
public:
    std::expected<std::vector<DetectedFace>, QString> detect(const QImage& image) override
    {
        const std::expected<FaceDetector*, QString>& detector = module_.get();
        if (!detector) return std::unexpected(detector.error());
        return (*detector)->detect(image);
    }

private:
    LazyModule<FaceDetector> module_{QStringLiteral("faces"), "zentrope_faces_module"};
};

} // namespace

double FaceDetector::detectionScale(QSize size)
{
    const double pixels = double(std::max(size.width(), 1)) * std::max(size.height(), 1);
    return std::min(largestScale, std::sqrt(double(maximumDetectionPixels) / pixels));
}

std::shared_ptr<FaceDetector> FaceDetector::shared()
{
    return SharedService<FaceDetector, ModuleFaceDetector>::get();
}

void FaceDetector::setShared(std::shared_ptr<FaceDetector> detector)
{
    SharedService<FaceDetector, ModuleFaceDetector>::set(std::move(detector));
}

} // namespace zentrope::platform
