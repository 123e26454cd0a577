#pragma once

#include "ActiveCapture.h"
#include "AgentBridgeCancellation.h"
#include "AgentBridgeMessage.h"
#include "AgentCaptureHistory.h"
#include "AgentImageReaders.h"
#include "CaptureServicing.h"
#include "ZentropeAutomationHost.h"
#include "ZentropeAutomationRedaction.h"
#include "ZentropePreferencesStore.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zentrope {

// Carries out every tool call an agent makes over the bridge: checks the call, does the work
// with the application's services and replies exactly once, with a text, a text and one PNG,
// or an error. It has its own capture service, so agent captures never share the state of the
// menu commands, and remembers the last two images it captured for the agent.
//
// run() is called on the main thread; the reply may come later from any thread. The runner is
// always held by a shared pointer: work in flight keeps it alive from delivery on, while the
// completions of a display or window capture and the step after the window list hold it
// weakly and answer "not ready" when it has gone in between.
class AgentToolRunner : public std::enable_shared_from_this<AgentToolRunner> {
public:
    using Reply = std::function<void(const AgentBridgeResponse&)>;
    using Arguments = std::map<std::string, std::string>;

    struct Services {
        // The running application; null once it has gone.
        std::function<ZentropeAutomationHost*()> application;
        ZentropePreferencesStore preferences;
        // Used by this runner alone.
        std::shared_ptr<CaptureServicing> captureService;
        // The sensitive-data scan and drawing; without it Auto Redact and redact cannot scan.
        std::shared_ptr<const ZentropeAutomationRedaction> redaction;
        AgentImageReaders readers;
        // A toast for the person at the computer; PreviewToast when empty.
        std::function<void(const QString&, double)> showToast;
        // Pixels per point of the captures; the largest screen scale when empty.
        std::function<double()> captureScale;
    };

    // Fixed English texts for the agent.
    static inline const QString accessOffMessage =
        QStringLiteral("AI agents are switched off in Zentrope Preferences > Advanced.");
    static inline const QString noCaptureMessage = QStringLiteral(
        "There is no agent screenshot yet. Call capture_window or capture_display first, or pass an image path.");
    static inline const QString unscannedMessage =
        QStringLiteral("Auto Redact could not scan this capture, so it was not sent to the agent.");
    static inline const QString notReadyMessage = QStringLiteral("Zentrope is not ready. Open Zentrope and try again.");
    static inline const QString notPreparedMessage = QStringLiteral("Zentrope could not prepare the image for the agent.");
    // Image files larger than this are not read.
    static constexpr qint64 maximumImageFileSize = qint64(256) << 20;

    static std::shared_ptr<AgentToolRunner> make(Services services);

    // A cancelled call (the agent cancelled or went away) is not started; one in flight stops
    // what would otherwise run on: the area overlay closes and a recognition ends.
    void run(const AgentBridgeRequest& request, Reply reply, std::shared_ptr<AgentBridgeCancellation> cancellation = nullptr);

    // The text with the Base64 PNG of the capture at its sent size; the error when encoding fails.
    static AgentBridgeResponse imageResponse(const ActiveCapture& capture, const QString& label, long redactions);
    static AgentBridgeResponse failure(const QString& message) { return AgentBridgeResponse::failure(message.toStdString()); }

    const AgentCaptureHistory& history() const { return history_; }

private:
    explicit AgentToolRunner(Services services) : services_(std::move(services)) {}

    using CaptureResult = std::expected<ImageRef, QString>;
    // The capture that goes on and its number of redacted areas, or the failure's text.
    using RedactOutcome = std::expected<std::pair<ActiveCapture, long>, QString>;
    using Findings = ZentropeAutomationRedaction::Findings;

    void listWindows(Reply reply);
    void captureWindow(const Arguments& arguments, Reply reply, std::shared_ptr<AgentBridgeCancellation> cancellation);
    void captureDisplay(Reply reply, AgentBridgeCancellation* cancellation);
    // A capture still waiting for its turn when its call is cancelled is dropped before it grabs.
    void cancelWith(CaptureServicing::Ticket ticket, AgentBridgeCancellation* cancellation) const;
    void captureArea(ZentropeAutomationHost& application, Reply reply, AgentBridgeCancellation* cancellation);
    void readText(const Arguments& arguments, Reply reply, AgentBridgeCancellation* cancellation);
    void readTable(const Arguments& arguments, Reply reply);
    void readCode(const Arguments& arguments, Reply reply);
    void findText(const Arguments& arguments, Reply reply);
    void compare(const Arguments& arguments, Reply reply);
    void redact(const Arguments& arguments, Reply reply);

    // The image named by "path" (read off the main thread), else the latest agent capture;
    // replies with the failure instead of calling `then`.
    void image(const Arguments& arguments, const char* key, Reply reply, std::function<void(ActiveCapture)> then);
    void deliver(const CaptureResult& result, const QString& label, const QString& notice, Reply reply);
    void applyAutoRedact(const ActiveCapture& capture, std::function<void(RedactOutcome)> completion);
    void scan(const ActiveCapture& capture, std::function<void(std::optional<Findings>)> completion);
    QString language() const { return services_.preferences.ocrLanguage(); }
    double captureScale() const;
    void showToast(const QString& text, double duration) const;

    Services services_;
    AgentCaptureHistory history_;
};

} // namespace zentrope
