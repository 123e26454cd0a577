/*
 * Turns automation requests into chains of asynchronous steps that end in one completion call.
 * Requests that bring image bytes start in importCapture, which passes a decoded capture or an
 * error to the continuation it was given; text recognition, redaction and opening in the editor
 * are such continuations. Errors travel along the chain as std::expected values, and a step that
 * meets one answers and returns at once. Screenshots skip this path and are left to the host
 * entirely.
 */
#include "ZentropeAutomation.h"

#include "Dispatch.h"
#include "ZentropeAutomationImageWork.h"

namespace zentrope {

namespace {
const QString shortcutsFeature = QStringLiteral("shortcuts");
}

ZentropeAutomation::ZentropeAutomation(ZentropeAutomationHost* application, Services services)
    : application_(application), services_(std::move(services)) {}

// Decodes on the pool, then hops back to the main thread to run the continuation. Without a host
// it answers before returning, so callers must cope with a completion that runs inside their own
// call.
void ZentropeAutomation::importCapture(const QByteArray& imageData, Completion<ActiveCapture> then) const {
    if (!application_) {
        then(std::unexpected(ZentropeAutomationError::unavailable()));
        return;
    }
    platform::globalAsync(
        [imageData, then = std::move(then)]() mutable {
            auto capture = ZentropeAutomationImageWork::capture(imageData);
            // The continuation goes on to use the host, which accepts main-thread calls only, so
            // it must not run on the pool thread that decoded the image.
            platform::mainAsync([then = std::move(then), capture = std::move(capture)]() mutable { then(std::move(capture)); });
        },
        platform::QualityOfService::userInitiated);
}

void ZentropeAutomation::takeScreenshot(ZentropeAutomationCaptureType type, Completion<ZentropeAutomationImage> completion) {
    if (!application_) {
        completion(std::unexpected(ZentropeAutomationError::unavailable()));
        return;
    }
    // The true asks the host to count the use on success, which is why nothing is counted here,
    // unlike in the other actions.
    application_->startAutomationCapture(type, true, std::move(completion));
}

// Answers nothing itself: the host settles the pending request as cancelled through the completion
// it was given.
void ZentropeAutomation::screenshotCallerGone() {
    if (application_) application_->cancelAutomationCapture();
}

void ZentropeAutomation::extractText(const QByteArray& imageData, Completion<QString> completion) {
    // Tested before the import, so no decoding is done when there is nothing to read the text
    // with.
    if (!services_.textReader) {
        completion(std::unexpected(ZentropeAutomationError::unavailable()));
        return;
    }
    auto read = [application = application_, reader = services_.textReader,
                 completion = std::move(completion)](std::expected<ActiveCapture, ZentropeAutomationError> capture) {
        if (!capture) {
            completion(std::unexpected(capture.error()));
            return;
        }
        // Read after the decode, so a language changed in the meantime applies to this image.
        const QString language = ZentropePreferencesStore::standard().ocrLanguage();
        reader->recognise(capture->image(), language,
                          [application, completion](std::expected<QString, QString> text) {
                              if (!text) {
                                  completion(std::unexpected(ZentropeAutomationError::failed(text.error())));
                                  return;
                              }
                              // The host pointer needs no test here, because importCapture yields
                              // a capture only when there is a host.
                              application->countUsage(shortcutsFeature);
                              completion(std::move(*text));
                          });
    };
    importCapture(imageData, std::move(read));
}

void ZentropeAutomation::redactImage(const QByteArray& imageData, const std::optional<QString>& fileName,
                                     Completion<ZentropeAutomationImage> completion) {
    redactImage(imageData, fileName, ZentropePreferencesStore::standard(), std::move(completion));
}

// Works in two trips to the pool: importCapture decodes, then scan starts the search for findings,
// and finish draws the redaction and answers on the main thread.
void ZentropeAutomation::redactImage(const QByteArray& imageData, const std::optional<QString>& fileName,
                                     const ZentropePreferencesStore& preferences,
                                     Completion<ZentropeAutomationImage> completion) {
    // The settings are copied out before any asynchronous step, because the preferences reference
    // may be gone by the time the scan runs.
    const QString language = preferences.ocrLanguage();
    const PrivateHandoffDetection detection = preferences.privateHandoffDetection();
    const RedactionStyle style = preferences.redactionStyle();
    // The scanner is tested inside this step, after the decode, so unreadable data is reported as
    // unreadableImage even when there is no scanner.
    auto scan = [application = application_, redaction = services_.redaction, fileName, language, detection, style,
                 completion = std::move(completion)](std::expected<ActiveCapture, ZentropeAutomationError> capture) mutable {
        if (!capture) {
            completion(std::unexpected(capture.error()));
            return;
        }
        // Without a scanner the image cannot be screened, and an unscreened image is never returned.
        if (!redaction) {
            completion(std::unexpected(ZentropeAutomationError::scanFailed()));
            return;
        }
        auto finish = [application, redaction, capture = *capture, fileName, style,
                       completion = std::move(completion)](std::expected<ZentropeAutomationRedaction::Findings, QString> findings) {
            if (!findings) {
                // The scan's own text names a custom rule that took too long, as the toast does.
                completion(std::unexpected(ZentropeAutomationError::scanFailed(findings.error())));
                return;
            }
            auto image = ZentropeAutomationImageWork::redacted(capture, *findings, fileName, *redaction, style);
            // Counted only when an image results; a failed redaction or a missing PNG passes its
            // error on uncounted.
            if (image) application->countUsage(shortcutsFeature);
            completion(std::move(image));
        };
        platform::globalAsync(
            [redaction, image = capture->image(), language, detection, finish = std::move(finish)]() mutable {
                // This call blocks until the findings are there, so it runs on the pool and leaves
                // the main thread free.
                auto findings = redaction->scanSynchronously(image, language, detection);
                platform::mainAsync([finish = std::move(finish), findings = std::move(findings)]() mutable {
                    finish(std::move(findings));
                });
            },
            platform::QualityOfService::userInitiated);
    };
    importCapture(imageData, std::move(scan));
}

void ZentropeAutomation::openInEditor(const QByteArray& imageData, Completion<void> completion) {
    // False without a host, so that importCapture gets to answer unavailable instead of this
    // method answering busy.
    const auto busy = [this] { return application_ && !application_->captureActionsEnabled(); };
    if (busy()) {
        completion(std::unexpected(ZentropeAutomationError::busy()));
        return;
    }
    // The continuation reads the host through this object, which therefore has to live until the
    // decode has come back. Busy replaces only a successful decode; an unreadable image keeps its
    // own error.
    importCapture(imageData, [this, busy, completion = std::move(completion)](
                                 std::expected<ActiveCapture, ZentropeAutomationError> capture) {
        // A capture may have started while the image was decoded.
        if (capture && busy()) capture = std::unexpected(ZentropeAutomationError::busy());
        if (!capture) {
            completion(std::unexpected(capture.error()));
            return;
        }
        application_->countUsage(shortcutsFeature);
        // From here the host owns the answer: it calls the completion once it knows how the
        // staging went.
        application_->openImportedImage(*capture, completion);
    });
}

} // namespace zentrope
