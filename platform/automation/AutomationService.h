#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <functional>
#include <variant>

namespace zentrope::platform {

// The image an automation method answers with.
struct AutomationImage {
    QByteArray png;
    QString fileName;
    friend bool operator==(const AutomationImage&, const AutomationImage&) = default;
};

// The automation channel of the running application: other programs (the desktop file's
// actions, scripts) ask it for a screenshot, the text of an image, a redacted image or an
// image opened in the editor, and a second launch asks the first one to reopen. Each method
// reaches its `on…` callback on the main thread with an answer function. The answer may come
// later (a screenshot waits for its capture); only the first call of an answer counts, and an
// answer dropped without a call sends `unansweredMessage` as the error, so every caller
// hears back exactly once.
class AutomationService {
public:
    // An error is the text shown to the caller.
    template <typename T>
    using Answer = std::function<void(std::expected<T, QString>)>;
    using Nothing = std::monostate;

    enum class Registration {
        // This process now owns the name.
        registered,
        // Another instance owns it.
        alreadyRunning,
        // No session bus (or it refused for another reason): automation is off.
        unavailable,
    };

    virtual ~AutomationService() = default;

    // `captureType` is the caller's text ("area", "window", "fullDisplay" or anything else).
    std::function<void(const QString& captureType, Answer<AutomationImage> answer)> onTakeScreenshot;
    std::function<void(const QByteArray& image, Answer<QString> answer)> onExtractText;
    // An empty file name means none was given.
    std::function<void(const QByteArray& image, const QString& fileName, Answer<AutomationImage> answer)> onRedactImage;
    std::function<void(const QByteArray& image, Answer<Nothing> answer)> onOpenInEditor;
    // A second launch asked this one to come forward.
    std::function<void()> onReopen;
    // The caller of a screenshot that is not answered yet has gone (it gave up waiting, or
    // left), so whatever still waits for the person on its behalf (a selection) can close.
    // The screenshot is still answered, to nobody.
    std::function<void()> onScreenshotCallerGone;

    // Sent for an answer that is dropped without a call (the owner sets its localised text).
    QString unansweredMessage = QStringLiteral("The request was cancelled.");
    // Sent instead of an answer whose bytes exceed what the channel can carry (`maximumReplyBytes`).
    QString oversizedReplyMessage = QStringLiteral("The image is too large to hand over.");

    // The most bytes one answer may hold: D-Bus refuses arrays over 64 MiB.
    static constexpr qsizetype maximumReplyBytes = qsizetype(64) * 1024 * 1024;

    // Claims the application's name and starts answering.
    virtual Registration registerService() = 0;
    // Stops answering and gives the name up.
    virtual void unregisterService() = 0;
    // Asks the instance that owns the name to reopen; false when none answered.
    virtual bool requestReopen() = 0;
};

} // namespace zentrope::platform
