// The entry of the video module: FFmpeg, x264 and what they bring are mapped only once a
// recording starts or a clip is first trimmed or turned into a GIF.

#include "FfmpegSupport.h"
#include "H264Mp4Writer.h"
#include "PluginLoader.h"
#include "VideoModule.h"

namespace zentrope::platform {
namespace {

class FfmpegVideoModule final : public VideoModule {
public:
    FfmpegVideoModule() {
        // x264 reports every encoder's settings and statistics; only trouble belongs in the log.
        av_log_set_level(AV_LOG_WARNING);
    }
    std::unique_ptr<VideoWriter> makeWriter() override { return std::make_unique<H264Mp4Writer>(); }
    std::expected<void, VideoError> trimPassthrough(const QString& source, double start, double end,
                                                    const QString& destination) override {
        return ffmpeg::trimPassthrough(source, start, end, destination);
    }
    std::expected<void, VideoError> writeGif(const GifRequest& request, const std::function<void(double)>& progress,
                                             const std::atomic<bool>& cancelled) override {
        return ffmpeg::writeGif(request, progress, cancelled);
    }
};

} // namespace
} // namespace zentrope::platform

extern "C" ZENTROPE_PLUGIN_ENTRY zentrope::platform::VideoModule* zentrope_video_module() {
    static zentrope::platform::FfmpegVideoModule module;
    return &module;
}
