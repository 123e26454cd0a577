#include "FaceDetector.h"

#include <dlib/image_processing/frontal_face_detector.h>

#include <QImage>

#include <cmath>
#include <mutex>

namespace zentrope::platform {

namespace {

// The largest image read at native size; bigger ones are halved first so one scan stays short.
constexpr qint64 maximumPixels = 40'000'000;

class DlibFaceDetector final : public FaceDetector {
public:
    std::expected<std::vector<DetectedFace>, QString> detect(const QImage& image) override
    {
        if (image.isNull() || image.width() < 1 || image.height() < 1)
            return std::unexpected(QStringLiteral("The image is empty."));
        if (qint64(image.width()) * image.height() > maximumPixels)
            return std::unexpected(QStringLiteral("The image is too large for face detection."));
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        dlib::array2d<unsigned char> pixels(grey.height(), grey.width());
        for (int y = 0; y < grey.height(); ++y) {
            const uchar* line = grey.constScanLine(y);
            std::copy(line, line + grey.width(), &pixels[y][0]);
        }
        // The detector keeps scratch state while it runs: each thread has its own copy.
        thread_local dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
        std::vector<dlib::rect_detection> found;
        try {
            detector(pixels, found, 0.0);
        } catch (const std::exception& error) {
            return std::unexpected(QString::fromUtf8(error.what()));
        }
        std::vector<DetectedFace> faces;
        const double width = grey.width(), height = grey.height();
        for (const dlib::rect_detection& face : found) {
            const dlib::rectangle box = face.rect.intersect(dlib::rectangle(0, 0, grey.width() - 1, grey.height() - 1));
            if (box.is_empty()) continue;
            // dlib counts rows from the top and includes the last pixel.
            const Rect bounds(box.left() / width, 1 - (box.bottom() + 1) / height, box.width() / width,
                              box.height() / height);
            faces.push_back({bounds, float(1 / (1 + std::exp(-face.detection_confidence)))});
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
