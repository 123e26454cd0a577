#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QWidget;

namespace zentrope::platform {

// Plays one video file into a widget of its own. Main thread only; the callbacks are called
// on it, after the change.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;

    // The widget the video is drawn in, made with the player and without a parent: whoever puts
    // it into a window owns it from then on. The player must go before its widget.
    virtual QWidget* view() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    // Milliseconds from the start.
    virtual qint64 position() const = 0;
    virtual void setPosition(qint64 milliseconds) = 0;
    // The file could not be played.
    virtual bool failed() const = 0;

    std::function<void(qint64 milliseconds)> onDurationChanged;
    std::function<void(qint64 milliseconds)> onPositionChanged;
    std::function<void(bool playing)> onPlayingChanged;

    // Qt Multimedia, from the video-player module that is loaded by the first player. Without
    // the module, a player that has failed and shows nothing (the loader says why in the log).
    static std::unique_ptr<VideoPlayer> make(const QString& path);
};

} // namespace zentrope::platform
