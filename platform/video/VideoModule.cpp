#include "VideoModule.h"

#include "PluginLoader.h"

namespace zentrope::platform {

std::expected<VideoModule*, QString> VideoModule::load() {
    return PluginLoader::load<VideoModule>(QStringLiteral("video"), "zentrope_video_module");
}

// Without the module nothing can be encoded or muxed: the callers' "format unavailable" path,
// with the loader's reason as the detail.
std::expected<void, VideoError> trimPassthrough(const QString& source, double start, double end,
                                                const QString& destination) {
    const auto module = VideoModule::load();
    if (!module) return std::unexpected(VideoError{VideoError::Kind::formatUnavailable, module.error()});
    return (*module)->trimPassthrough(source, start, end, destination);
}

std::expected<void, VideoError> writeGif(const GifRequest& request, const std::function<void(double)>& progress,
                                         const std::atomic<bool>& cancelled) {
    const auto module = VideoModule::load();
    if (!module) return std::unexpected(VideoError{VideoError::Kind::formatUnavailable, module.error()});
    return (*module)->writeGif(request, progress, cancelled);
}

} // namespace zentrope::platform
