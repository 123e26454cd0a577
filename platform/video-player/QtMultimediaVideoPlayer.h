/*
 * Declares the Qt Multimedia player with its Qt classes only forward-declared, so including this
 * header does not pull in theirs.
 */
#pragma once

#include "VideoPlayer.h"

#include <QPointer>

class QMediaPlayer;
class QVideoWidget;

namespace zentrope::platform {

// QMediaPlayer drawing into a QVideoWidget.
class QtMultimediaVideoPlayer final : public VideoPlayer {
public:
    explicit QtMultimediaVideoPlayer(const QString& path);
    // Defined in the source file, because deleting through the unique_ptr needs the complete
    // QMediaPlayer type.
    ~QtMultimediaVideoPlayer() override;

    QWidget* view() const override;
    void play() override;
    void pause() override;
    bool isPlaying() const override;
    qint64 position() const override;
    void setPosition(qint64 milliseconds) override;
    bool failed() const override;

private:
    std::unique_ptr<QMediaPlayer> player_;
    // Turns null by itself when the widget is deleted elsewhere.
    QPointer<QVideoWidget> view_;
};

} // namespace zentrope::platform
