#include "FaceDetector.h"

#include "PluginLoader.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <mutex>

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
        std::call_once(loaded_, [this] {
            detector_ = PluginLoader::load<FaceDetector>(QStringLiteral("faces"), "zentrope_faces_module");
        });
        if (!detector_) return std::unexpected(detector_.error());
        return (*detector_)->detect(image);
    }

private:
    std::once_flag loaded_;
    std::expected<FaceDetector*, QString> detector_;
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
    if (!sharedDetector()) sharedDetector() = std::make_shared<ModuleFaceDetector>();
    return sharedDetector();
}

void FaceDetector::setShared(std::shared_ptr<FaceDetector> detector)
{
    std::lock_guard lock(sharedLock);
    sharedDetector() = std::move(detector);
}

} // namespace zentrope::platform
