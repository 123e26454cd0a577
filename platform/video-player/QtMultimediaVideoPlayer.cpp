/*
 * Plays a local file by joining a QMediaPlayer to a QVideoWidget and passing the player's signals
 * on to the optional callbacks of the base class. Commands and queries go straight to the player,
 * so no playback state is kept here that could fall out of step.
 */
#include "QtMultimediaVideoPlayer.h"

#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

namespace zentrope::platform {

QtMultimediaVideoPlayer::QtMultimediaVideoPlayer(const QString& path)
    : player_(std::make_unique<QMediaPlayer>()), view_(new QVideoWidget)
{
    player_->setVideoOutput(view_.data());
    player_->setSource(QUrl::fromLocalFile(path));
    // The callbacks are looked up when a signal arrives, so they can be set or replaced after
    // construction. The connections last as long as player_, their sender.
    QObject::connect(player_.get(), &QMediaPlayer::durationChanged, [this](qint64 milliseconds) {
        if (onDurationChanged) onDurationChanged(milliseconds);
    });
    QObject::connect(player_.get(), &QMediaPlayer::positionChanged, [this](qint64 milliseconds) {
        if (onPositionChanged) onPositionChanged(milliseconds);
    });
    QObject::connect(player_.get(), &QMediaPlayer::playbackStateChanged, [this](QMediaPlayer::PlaybackState state) {
        if (onPlayingChanged) onPlayingChanged(state == QMediaPlayer::PlayingState);
    });
}

QtMultimediaVideoPlayer::~QtMultimediaVideoPlayer()
{
    // The player goes before the widget it draws into; a widget never put into a window is ours.
    player_.reset();
    // view_ reads null if a parent has already deleted the widget, and a widget that has a parent
    // is left for that parent to delete.
    if (view_ && !view_->parent()) delete view_.data();
}

QWidget* QtMultimediaVideoPlayer::view() const { return view_.data(); }
void QtMultimediaVideoPlayer::play() { player_->play(); }
void QtMultimediaVideoPlayer::pause() { player_->pause(); }
bool QtMultimediaVideoPlayer::isPlaying() const { return player_->playbackState() == QMediaPlayer::PlayingState; }
qint64 QtMultimediaVideoPlayer::position() const { return player_->position(); }
void QtMultimediaVideoPlayer::setPosition(qint64 milliseconds) { player_->setPosition(milliseconds); }
bool QtMultimediaVideoPlayer::failed() const { return player_->error() != QMediaPlayer::NoError; }

} // namespace zentrope::platform
