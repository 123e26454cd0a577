#include "FrontalFaceScan.h"

#include <dlib/image_processing/frontal_face_detector.h>

#include <algorithm>

namespace zentrope::platform {

std::expected<std::vector<FrontalFace>, QString> scanFrontalFaces(const unsigned char* pixels, int width, int height,
                                                                 long bytesPerLine)
{
    std::vector<dlib::rect_detection> found;
    try {
        dlib::array2d<unsigned char> image(height, width);
        for (int y = 0; y < height; ++y) {
            const unsigned char* line = pixels + y * bytesPerLine;
            std::copy(line, line + width, &image[y][0]);
        }
        // The detector keeps scratch state while it runs: each thread has its own copy of one
        // prototype, since building the detector from its model takes most of a second and
        // copying it a few milliseconds, so a warm-up on one thread serves them all.
        static const dlib::frontal_face_detector prototype = dlib::get_frontal_face_detector();
        thread_local dlib::frontal_face_detector detector = prototype;
        detector(image, found, 0.0);
    } catch (const std::exception& error) {
        return std::unexpected(QString::fromUtf8(error.what()));
    }
    std::vector<FrontalFace> faces;
    for (const dlib::rect_detection& face : found) {
        // dlib's rectangles include their last row and column.
        const dlib::rectangle box = face.rect.intersect(dlib::rectangle(0, 0, width - 1, height - 1));
        if (box.is_empty()) continue;
        faces.push_back({int(box.left()), int(box.top()), int(box.right()) + 1, int(box.bottom()) + 1, face.detection_confidence});
    }
    return faces;
}

} // namespace zentrope::platform
