#pragma once

// dlib's HOG frontal face detector over a greyscale bitmap, kept apart from the rest of the face
// service so that its template code alone is built optimised and without the sanitizers: at the
// debug level it runs about ten times slower, which every scan of a large capture would pay.

#include <QString>

#include <expected>
#include <vector>

namespace zentrope::platform {

// A face in the bitmap's pixels, rows counted from the top, the right and bottom edges excluded.
struct FrontalFace {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // The detector's score; 0 is its own threshold.
    double score = 0;
};

// Every face the detector reports at or above its threshold, clipped to the bitmap. Any thread.
std::expected<std::vector<FrontalFace>, QString> scanFrontalFaces(const unsigned char* pixels, int width, int height,
                                                                 long bytesPerLine);

} // namespace zentrope::platform
