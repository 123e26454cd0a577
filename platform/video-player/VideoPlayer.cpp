/*
 * Makes players through a factory function looked up in the video-player module, and falls back to
 * an inert player when the lookup finds nothing. Either way the caller owns the result.
 */
#include "VideoPlayer.h"

#include "PluginLoader.h"

#include <QWidget>

namespace zentrope::platform {

namespace {

using Factory = VideoPlayer* (*)(const QString&);

class UnavailableVideoPlayer final : public VideoPlayer {
public:
    QWidget* view() const override { return view_; }
    void play() override {}
    void pause() override {}
    bool isPlaying() const override { return false; }
    qint64 position() const override { return 0; }
    void setPosition(qint64) override {}
    bool failed() const override { return true; }

private:
    // A real but empty widget, so view() gives callers something to lay out even here.
    QWidget* view_ = new QWidget;
};

} // namespace

std::unique_ptr<VideoPlayer> VideoPlayer::make(const QString& path)
{
    const auto factory = PluginLoader::resolve(QStringLiteral("video-player"), "zentrope_video_player_module");
    if (!factory) return std::make_unique<UnavailableVideoPlayer>();
    // The cast is unchecked: Factory must match the signature of the function the module exports.
    return std::unique_ptr<VideoPlayer>(reinterpret_cast<Factory>(*factory)(path));
}

} // namespace zentrope::platform
