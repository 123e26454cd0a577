// The entry of the video-player module: Qt Multimedia, and the FFmpeg libraries its backend
// loads, are mapped only once a recording is first played.

#include "PluginLoader.h"
#include "QtMultimediaVideoPlayer.h"

extern "C" ZENTROPE_PLUGIN_ENTRY zentrope::platform::VideoPlayer* zentrope_video_player_module(const QString& path)
{
    return new zentrope::platform::QtMultimediaVideoPlayer(path);
}
