#pragma once

#include <QString>

namespace zentrope {

// Why a recording gave no video, with the text the person sees.
class ScreenRecordingError {
public:
    enum class Kind { writerFailed, noFrames, alreadyStopped };

    // The text is already localised (or the library's own, or empty).
    static ScreenRecordingError writerFailed(QString text) { return ScreenRecordingError(Kind::writerFailed, std::move(text)); }
    static ScreenRecordingError noFrames() { return ScreenRecordingError(Kind::noFrames); }
    static ScreenRecordingError alreadyStopped() { return ScreenRecordingError(Kind::alreadyStopped); }
    // The writer's failure when nothing better is known.
    static ScreenRecordingError diskFull();
    static ScreenRecordingError formatUnavailable();

    Kind kind() const { return kind_; }
    const QString& text() const { return text_; }
    QString localizedDescription() const;

    friend bool operator==(const ScreenRecordingError&, const ScreenRecordingError&) = default;

private:
    explicit ScreenRecordingError(Kind kind, QString text = {}) : kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    QString text_;
};

} // namespace zentrope
