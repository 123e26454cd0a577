#include "ZentropeAutomation.h"

#include "Dispatch.h"
#include "ZentropeAutomationImageWork.h"

namespace zentrope {

namespace {
const QString shortcutsFeature = QStringLiteral("shortcuts");
}

ZentropeAutomation::ZentropeAutomation(ZentropeAutomationHost* application, Services services)
    : application_(application), services_(std::move(services)) {}

std::expected<ActiveCapture, ZentropeAutomationError> ZentropeAutomation::importedCapture(const QByteArray& imageData) const {
    if (!application_) return std::unexpected(ZentropeAutomationError::unavailable());
    return ZentropeAutomationImageWork::capture(imageData);
}

void ZentropeAutomation::takeScreenshot(ZentropeAutomationCaptureType type, Completion<ZentropeAutomationImage> completion) {
    if (!application_) {
        completion(std::unexpected(ZentropeAutomationError::unavailable()));
        return;
    }
    application_->startAutomationCapture(type, true, std::move(completion));
}

void ZentropeAutomation::extractText(const QByteArray& imageData, Completion<QString> completion) {
    auto capture = services_.textReader ? importedCapture(imageData)
                                        : std::unexpected(ZentropeAutomationError::unavailable());
    if (!capture) {
        completion(std::unexpected(capture.error()));
        return;
    }
    const QString language = ZentropePreferencesStore::standard().ocrLanguage();
    services_.textReader->recognise(
        capture->image(), language,
        [application = application_, completion = std::move(completion)](std::expected<QString, QString> text) {
            if (!text) {
                completion(std::unexpected(ZentropeAutomationError::failed(text.error())));
                return;
            }
            application->countUsage(shortcutsFeature);
            completion(std::move(*text));
        });
}

void ZentropeAutomation::redactImage(const QByteArray& imageData, const std::optional<QString>& fileName,
                                     Completion<ZentropeAutomationImage> completion) {
    redactImage(imageData, fileName, ZentropePreferencesStore::standard(), std::move(completion));
}

void ZentropeAutomation::redactImage(const QByteArray& imageData, const std::optional<QString>& fileName,
                                     const ZentropePreferencesStore& preferences,
                                     Completion<ZentropeAutomationImage> completion) {
    auto capture = importedCapture(imageData);
    if (!capture) {
        completion(std::unexpected(capture.error()));
        return;
    }
    // Without a scanner the image cannot be screened, and an unscreened image is never returned.
    if (!services_.redaction) {
        completion(std::unexpected(ZentropeAutomationError::scanFailed()));
        return;
    }
    const QString language = preferences.ocrLanguage();
    const PrivateHandoffDetection detection = preferences.privateHandoffDetection();
    const RedactionStyle style = preferences.redactionStyle();
    auto finish = [application = application_, redaction = services_.redaction, capture = *capture, fileName, style,
                   completion = std::move(completion)](std::expected<ZentropeAutomationRedaction::Findings, QString> findings) {
        if (!findings) {
            completion(std::unexpected(ZentropeAutomationError::scanFailed()));
            return;
        }
        auto image = ZentropeAutomationImageWork::redacted(capture, *findings, fileName, *redaction, style);
        if (image) application->countUsage(shortcutsFeature);
        completion(std::move(image));
    };
    platform::globalAsync(
        [redaction = services_.redaction, image = capture->image(), language, detection, finish = std::move(finish)]() mutable {
            auto findings = redaction->scanSynchronously(image, language, detection);
            platform::mainAsync([finish = std::move(finish), findings = std::move(findings)]() mutable {
                finish(std::move(findings));
            });
        },
        platform::QualityOfService::userInitiated);
}

std::expected<void, ZentropeAutomationError> ZentropeAutomation::openInEditor(const QByteArray& imageData) {
    if (!application_) return std::unexpected(ZentropeAutomationError::unavailable());
    if (!application_->captureActionsEnabled()) return std::unexpected(ZentropeAutomationError::busy());
    auto capture = ZentropeAutomationImageWork::capture(imageData);
    if (!capture) return std::unexpected(capture.error());
    application_->openImportedImage(*capture);
    application_->countUsage(shortcutsFeature);
    return {};
}

} // namespace zentrope
