/*
 * Turns an image into normalised face boxes with confidences: the image is made grey and scaled,
 * its bytes are scanned by scanFrontalFaces, and each pixel box is divided by the scaled size and
 * flipped to a bottom-left origin.
 */
#include "DlibFaceDetector.h"

#include "FrontalFaceScan.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace zentrope::platform {

namespace {

QImage greyAtScale(const QImage& image, double scale)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (scale == 1 || grey.isNull()) return grey;
    // A side that would round to 0 stays at 1, since scaling to an empty size gives a null image,
    // which detect() reports as a lack of memory.
    const QSize size(std::max(int(std::lround(grey.width() * scale)), 1), std::max(int(std::lround(grey.height() * scale)), 1));
    return grey.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

std::expected<std::vector<DetectedFace>, QString> DlibFaceDetector::detect(const QImage& image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::unexpected(QStringLiteral("The image is empty."));
    const QImage grey = greyAtScale(image, FaceDetector::detectionScale(image.size()));
    if (grey.isNull()) return std::unexpected(QStringLiteral("There is not enough memory for face detection."));
    // QImage pads rows to four bytes, so the stride can exceed the width: 644 for 641 pixels.
    const auto found = scanFrontalFaces(grey.constBits(), grey.width(), grey.height(), long(grey.bytesPerLine()));
    if (!found) return std::unexpected(found.error());
    std::vector<DetectedFace> faces;
    // For a grey image 200 pixels high, a face in rows 20 to 60 starts at 1 - 60 / 200 = 0.7 and
    // is 0.2 high.
    const double width = grey.width(), height = grey.height();
    for (const FrontalFace& face : *found) {
        // Normalised boxes are the same at every scale, so nothing is mapped back by hand.
        const Rect bounds(face.left / width, 1 - face.bottom / height, (face.right - face.left) / width,
                          (face.bottom - face.top) / height);
        faces.push_back({bounds, float(1 / (1 + std::exp(-face.score)))});
    }
    return faces;
}

} // namespace zentrope::platform
