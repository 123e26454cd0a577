#pragma once

#include "VideoError.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <expected>
#include <functional>
#include <vector>

namespace zentrope::platform {

// One animated GIF made from frames of a video file.
struct GifRequest {
    QString source;
    // Seconds into the video, in order: each GIF frame is the video frame shown at that time.
    std::vector<double> frameTimes;
    // Each frame's delay in hundredths of a second, one per frame time.
    std::vector<int> delays;
    QSize size;
    QString destination;
};

// Writes the GIF in two passes over the video, so that memory stays bounded however long the
// clip: the first builds one palette for the whole clip (libavfilter's palettegen), the second
// maps every frame to it (paletteuse) and writes it with FFmpeg's GIF encoder, looping forever.
// `progress` gets 0…1 from this thread; `cancelled` is read before every frame and ends the
// work with the cancelled error. On any failure the destination is removed.
std::expected<void, VideoError> writeGif(const GifRequest& request, const std::function<void(double)>& progress,
                                         const std::atomic<bool>& cancelled);

} // namespace zentrope::platform
