#pragma once

#include "GifEncoding.h"
#include "VideoTrimming.h"
#include "VideoWriter.h"

#include <expected>
#include <memory>

namespace zentrope::platform {

// What the video module (FFmpeg and x264) hands the program: loaded when a recording starts or
// a clip is first trimmed or turned into a GIF. VideoWriter::make, trimPassthrough and writeGif
// reach it through here.
class VideoModule {
public:
    virtual std::unique_ptr<VideoWriter> makeWriter() = 0;
    virtual std::expected<void, VideoError> trimPassthrough(const QString& source, double start, double end,
                                                            const QString& destination) = 0;
    virtual std::expected<void, VideoError> writeGif(const GifRequest& request, const std::function<void(double)>& progress,
                                                     const std::atomic<bool>& cancelled) = 0;

    // The module's one instance; the error says why it could not be loaded.
    static std::expected<VideoModule*, QString> load();

protected:
    ~VideoModule() = default;
};

} // namespace zentrope::platform
