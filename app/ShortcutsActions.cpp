/*
 * Fills the callbacks of the automation channel, so that a request arriving there goes to the
 * backend and the outcome returns through the `answer` that came with it. Backend errors become
 * their localised text on the way, and images are repacked into the channel's own type. The
 * callbacks hold the backend by reference, so it has to exist for as long as the channel can call
 * them.
 */
#include "ShortcutsActions.h"

#include "AutomationService.h"
#include "ZentropeAutomation.h"
#include "ZentropeLocalisation.h"

namespace zentrope {

namespace {

using platform::AutomationImage;
using platform::AutomationService;

template <typename T>
using Answer = AutomationService::Answer<T>;

AutomationImage automationImage(const ZentropeAutomationImage& image) {
    return {image.data, image.fileName};
}

// The capture type of the action; no value means the action's default, the area.
std::optional<ZentropeAutomationCaptureType> captureType(const QString& text) {
    if (text.isEmpty()) return ZentropeAutomationCaptureType::area;
    return fromRawValue<ZentropeAutomationCaptureType>(text);
}

} // namespace

void connectShortcutsActions(AutomationService& channel, ZentropeAutomation& automation) {
    channel.unansweredMessage = ZentropeAutomationError::cancelled().localizedDescription();
    channel.oversizedReplyMessage = L("The image is too large to hand over (more than 64 MiB as PNG).");
    channel.onTakeScreenshot = [&automation](const QString& text, Answer<AutomationImage> answer) {
        const std::optional<ZentropeAutomationCaptureType> type = captureType(text);
        // Empty text has already become `area`, so only text that names no capture type ends here,
        // and the backend is not asked.
        if (!type) {
            answer(std::unexpected(L("The capture type must be area, window or fullDisplay.")));
            return;
        }
        // `answer` is captured by copy because the result may come after this callback has
        // returned, as when the user still has to select an area.
        automation.takeScreenshot(*type, [answer](std::expected<ZentropeAutomationImage, ZentropeAutomationError> result) {
            // Returning here keeps it to one answer per request: the error's text or the image,
            // not both.
            if (!result) return answer(std::unexpected(result.error().localizedDescription()));
            answer(automationImage(*result));
        });
    };
    channel.onScreenshotCallerGone = [&automation] { automation.screenshotCallerGone(); };
    channel.onExtractText = [&automation](const QByteArray& image, Answer<QString> answer) {
        automation.extractText(image, [answer](std::expected<QString, ZentropeAutomationError> result) {
            if (!result) return answer(std::unexpected(result.error().localizedDescription()));
            answer(*result);
        });
    };
    channel.onRedactImage = [&automation](const QByteArray& image, const QString& fileName, Answer<AutomationImage> answer) {
        // An empty name means the caller gave none; the backend gets that as no value instead of
        // as a file name of no characters.
        const std::optional<QString> name = fileName.isEmpty() ? std::nullopt : std::optional<QString>(fileName);
        automation.redactImage(image, name, [answer](std::expected<ZentropeAutomationImage, ZentropeAutomationError> result) {
            if (!result) return answer(std::unexpected(result.error().localizedDescription()));
            answer(automationImage(*result));
        });
    };
    channel.onOpenInEditor = [&automation](const QByteArray& image, Answer<AutomationService::Nothing> answer) {
        // Success carries no value here, so `Nothing` stands in for it and the caller still gets
        // its answer.
        automation.openInEditor(image, [answer](std::expected<void, ZentropeAutomationError> result) {
            if (!result) return answer(std::unexpected(result.error().localizedDescription()));
            answer(AutomationService::Nothing{});
        });
    };
}

} // namespace zentrope
