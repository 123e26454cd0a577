#pragma once

#include <QString>

#include <optional>

namespace zentrope {

// Why a capture failed, with the text the user sees.
class CaptureError {
public:
    enum class Kind {
        unavailable,
        screenRecordingPermissionMissing,
        accessibilityPermissionMissing,
        noDisplay,
        noWindow,
        noScrollableContent,
    };

    // The text is already localised by whoever makes the error.
    static CaptureError unavailable(QString text) { return CaptureError(Kind::unavailable, std::move(text)); }
    static CaptureError screenRecordingPermissionMissing() { return CaptureError(Kind::screenRecordingPermissionMissing); }
    static CaptureError accessibilityPermissionMissing() { return CaptureError(Kind::accessibilityPermissionMissing); }
    static CaptureError noDisplay() { return CaptureError(Kind::noDisplay); }
    static CaptureError noWindow() { return CaptureError(Kind::noWindow); }
    static CaptureError noScrollableContent() { return CaptureError(Kind::noScrollableContent); }

    Kind kind() const { return kind_; }
    // The localised description shown to the user.
    QString localizedDescription() const;

    // Equal when the kinds match and, for unavailable, the texts match.
    friend bool operator==(const CaptureError&, const CaptureError&) = default;

private:
    explicit CaptureError(Kind kind, QString text = {}) : kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    QString text_;
};

// What a capture ends with when it gives no image: a CaptureError, or cancellation (cancel(),
// the person's Stop or Esc). Cancellation is never a CaptureError and shows no alert.
class CaptureFailure {
public:
    CaptureFailure(CaptureError error) : error_(std::move(error)) {} // NOLINT: implicit on purpose
    static CaptureFailure cancellation() { return CaptureFailure(); }

    bool isCancellation() const { return !error_.has_value(); }
    // The capture error; none for a cancellation.
    const std::optional<CaptureError>& error() const { return error_; }

    friend bool operator==(const CaptureFailure&, const CaptureFailure&) = default;

private:
    CaptureFailure() = default;
    std::optional<CaptureError> error_;
};

} // namespace zentrope
