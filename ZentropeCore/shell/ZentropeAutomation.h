#pragma once

#include "ZentropeAutomationCaptureType.h"
#include "ZentropeAutomationError.h"
#include "ZentropeAutomationHost.h"
#include "ZentropeAutomationImage.h"
#include "ZentropeAutomationRedaction.h"
#include "ZentropeAutomationTextReader.h"
#include "ZentropePreferencesStore.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace zentrope {

// The in-application side of the four automation actions ("Take Screenshot", "Extract Text
// from Image", "Redact Image", "Open Image in Editor"). Each operation answers exactly once,
// on the main thread, with its value or a `ZentropeAutomationError`, and neither logs nor
// shows anything itself. Image data from callers is decoded off the main thread. Main thread
// only.
class ZentropeAutomation {
public:
    template <typename T>
    using Completion = std::function<void(std::expected<T, ZentropeAutomationError>)>;

    struct Services {
        // Required by "Extract Text from Image"; without it that action is unavailable.
        std::shared_ptr<const ZentropeAutomationTextReader> textReader;
        // The redaction subsystem; without it "Redact Image" fails as not scanned.
        std::shared_ptr<const ZentropeAutomationRedaction> redaction;
    };

    // `application` is the running application object, or null before there is one (every
    // operation then fails as `unavailable`). It must outlive this object.
    ZentropeAutomation(ZentropeAutomationHost* application, Services services);

    // Leaves a capture request with the application and answers with the delivered PNG.
    void takeScreenshot(ZentropeAutomationCaptureType type, Completion<ZentropeAutomationImage> completion);
    // The caller of the screenshot still waiting has gone: a selection open for it closes, so
    // the person is not left with an overlay nobody waits for.
    void screenshotCallerGone();
    // The recognised text with payment-card numbers masked, lines joined by line feeds.
    void extractText(const QByteArray& imageData, Completion<QString> completion);
    // The image with every sensitive finding redacted, under a name derived from `fileName`.
    void redactImage(const QByteArray& imageData, const std::optional<QString>& fileName,
                     Completion<ZentropeAutomationImage> completion);
    void redactImage(const QByteArray& imageData, const std::optional<QString>& fileName,
                     const ZentropePreferencesStore& preferences, Completion<ZentropeAutomationImage> completion);
    // Makes the image the current capture and opens it in the editor; answers once it is
    // staged on disk (`notStaged` when that fails, `editorHoldsMarks` when it waits in the Tiny
    // Preview instead).
    void openInEditor(const QByteArray& imageData, Completion<void> completion);

private:
    // `unavailable` without the application, else the image decoded on the shared pool; the
    // continuation runs on the main thread.
    void importCapture(const QByteArray& imageData, Completion<ActiveCapture> then) const;

    ZentropeAutomationHost* application_;
    Services services_;
};

} // namespace zentrope
