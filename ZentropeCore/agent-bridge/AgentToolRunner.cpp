/*
 * Takes an agent's request through its checks to one tool, and turns the outcome into a response.
 * Window and display captures share one path: capture, move to the main thread, scan and redact if
 * the preference asks for it, record in the history, show a toast, reply. An area capture goes
 * through the application's own overlay instead and joins again at the history. Image tools get
 * their input from image(), either a file or the latest recorded capture. Steps pass results on
 * through callbacks, and each failure ends the chain with an error text.
 */
#include "AgentToolRunner.h"

#include "AgentImageFile.h"
#include "AgentImageWork.h"
#include "AgentOutsideText.h"
#include "AgentTool.h"
#include "AgentWindowCapture.h"
#include "AgentWindowMatch.h"
#include "Dispatch.h"
#include "ImageImport.h"
#include "PreviewToast.h"
#include "Screens.h"
#include "ZentropeLocalisation.h"

namespace zentrope {

namespace {

// A failure without an error of its own counts as a cancelled capture.
QString captureFailureText(const CaptureFailure& failure) {
    if (const auto& error = failure.error()) return error->localizedDescription();
    return ZentropeAutomationError::cancelled().localizedDescription();
}

} // namespace

std::shared_ptr<AgentToolRunner> AgentToolRunner::make(Services services) {
    // recognise decides for the whole set: if it is empty, other readers given with it are
    // replaced too.
    if (!services.readers.recognise) services.readers = AgentImageReaders::live();
    return std::shared_ptr<AgentToolRunner>(new AgentToolRunner(std::move(services)));
}

void AgentToolRunner::run(const AgentBridgeRequest& request, Reply reply,
                          std::shared_ptr<AgentBridgeCancellation> cancellation) {
    // A call cancelled before it starts gets no reply at all. For the others the order of the
    // checks decides the message: an unknown tool is reported even while access is off.
    if (cancellation && cancellation->isCancelled()) return;
    const std::optional<AgentTool> tool = AgentTools::fromRawValue(request.tool);
    if (!tool) return reply(failure(QStringLiteral("Zentrope has no tool called %1.").arg(QString::fromStdString(request.tool))));
    ZentropeAutomationHost* application = services_.application ? services_.application() : nullptr;
    if (!application) return reply(failure(notReadyMessage));
    if (!services_.preferences.agentAccessEnabled()) return reply(failure(accessOffMessage));
    const Arguments& arguments = request.arguments;
    switch (*tool) {
    case AgentTool::listWindows: return listWindows(std::move(reply));
    // This tool takes shared ownership of the cancellation because it looks at it again after the
    // window list has arrived; the display and area captures use it only before they return.
    case AgentTool::captureWindow: return captureWindow(arguments, std::move(reply), cancellation);
    case AgentTool::captureDisplay: return captureDisplay(std::move(reply), cancellation.get());
    case AgentTool::captureArea: return captureArea(*application, std::move(reply), cancellation.get());
    case AgentTool::readText: return readText(arguments, std::move(reply), cancellation.get());
    case AgentTool::readTable: return readTable(arguments, std::move(reply));
    case AgentTool::readCode: return readCode(arguments, std::move(reply));
    case AgentTool::findText: return findText(arguments, std::move(reply));
    case AgentTool::compare: return compare(arguments, std::move(reply));
    case AgentTool::redact: return redact(arguments, std::move(reply));
    }
}

AgentBridgeResponse AgentToolRunner::imageResponse(const ActiveCapture& capture, const QString& label, long redactions) {
    // Only the PNG is scaled down. The summary below gets the full image and can therefore state
    // both sizes, such as 2880×1800 captured and 1568×980 sent.
    const std::optional<QString> png = AgentImageWork::pngBase64(*capture.image(), AgentImageWork::maximumLongSide);
    if (!png) return failure(notPreparedMessage);
    return AgentBridgeResponse{AgentImageWork::captureSummary(label, *capture.image(), redactions).toStdString(),
                               png->toStdString(), std::nullopt};
}

void AgentToolRunner::listWindows(Reply reply) {
    // The callback needs nothing from the runner, so it does not hold it and replies on the thread
    // it is called on.
    services_.captureService->availableWindowSelections([reply](CaptureService::WindowSelectionsResult result) {
        if (!result) return reply(failure(result.error().localizedDescription()));
        reply(AgentBridgeResponse{AgentWindowMatch::listing(*result).toStdString(), std::nullopt, std::nullopt});
    });
}

void AgentToolRunner::captureWindow(const Arguments& arguments, Reply reply,
                                    std::shared_ptr<AgentBridgeCancellation> cancellation) {
    auto parsed = AgentWindowCapture::parse(arguments);
    if (!parsed) return reply(failure(parsed.error().errorDescription));
    std::weak_ptr<AgentToolRunner> weak = weak_from_this();
    services_.captureService->availableWindowSelections([weak, request = *parsed, reply, cancellation](auto result) {
        // The service's callback may be on another thread; the runner's state is used on the main
        // thread.
        platform::mainAsync([weak, request, reply, result, cancellation] {
            // Nobody waits for the answer any more.
            if (cancellation && cancellation->isCancelled()) return;
            const auto self = weak.lock();
            if (!self) return reply(failure(notReadyMessage));
            if (!result) return reply(failure(result.error().localizedDescription()));
            const std::optional<WindowSelection> window = request.window(*result);
            if (!window) {
                // The window_id takes precedence over the app name in the message. The listing
                // comes from the same result that was searched, so the agent can choose again
                // without another call.
                const QString target = request.windowID ? QStringLiteral("window_id %1").arg(*request.windowID) : request.app;
                return reply(failure(QStringLiteral("No on-screen window matches %1. Windows Zentrope can capture:\n%2")
                                         .arg(target, AgentWindowMatch::listing(*result))));
            }
            const QString label = window->label();
            // The agent gets the escaped title, because a line break in it would split the
            // summary; the toast for the person uses the title as it is.
            const QString agentLabel = AgentOutsideText::oneLine(label);
            const QString summaryLabel = request.region ? QStringLiteral("a region of ") + agentLabel : agentLabel;
            const QString notice = LF("An AI agent captured %1$@", label);
            const auto completion = [weak, request, window = *window, summaryLabel, notice,
                                     reply](CaptureService::ImageResult captured) {
                const auto runner = weak.lock();
                if (!runner) return reply(failure(notReadyMessage));
                CaptureResult image = captured ? CaptureResult(*captured)
                                               : CaptureResult(std::unexpected(captureFailureText(captured.error())));
                if (image) {
                    // Cropping comes before deliver(), so the scan, the history and the reply all
                    // work on the cropped image, and an area count does not include anything
                    // outside it.
                    auto cropped = request.crop(*image, window.frame.size);
                    image = cropped ? CaptureResult(*cropped) : CaptureResult(std::unexpected(cropped.error().errorDescription));
                }
                runner->deliver(image, summaryLabel, notice, reply);
            };
            self->cancelWith(self->services_.captureService->captureWindow(*window, completion), cancellation.get());
        });
    });
}

void AgentToolRunner::captureDisplay(Reply reply, AgentBridgeCancellation* cancellation) {
    std::weak_ptr<AgentToolRunner> weak = weak_from_this();
    // No move to the main thread is needed here, as deliver() makes it before it touches the
    // runner's state.
    const auto ticket = services_.captureService->captureFullDisplay([weak, reply](CaptureService::ImageResult captured) {
        const auto runner = weak.lock();
        if (!runner) return reply(failure(notReadyMessage));
        runner->deliver(captured ? CaptureResult(*captured) : CaptureResult(std::unexpected(captureFailureText(captured.error()))),
                        QStringLiteral("the display"), L("An AI agent captured the display"), reply);
    });
    cancelWith(ticket, cancellation);
}

void AgentToolRunner::cancelWith(CaptureServicing::Ticket ticket, AgentBridgeCancellation* cancellation) const {
    if (!cancellation) return;
    // On the cancelling thread, at once: a main-queue turn later the capture may have grabbed.
    cancellation->onCancel([service = services_.captureService, ticket] { service->cancel(ticket); });
}

void AgentToolRunner::captureArea(ZentropeAutomationHost& application, Reply reply, AgentBridgeCancellation* cancellation) {
    std::weak_ptr<AgentToolRunner> weak = weak_from_this();
    // Whether this call's request is still the one waiting; only then is the overlay ours.
    auto waiting = std::make_shared<bool>(true);
    application.startAutomationCapture(ZentropeAutomationCaptureType::area, false, [weak, reply, waiting](AutomationCaptureRequest::Result result) {
        *waiting = false;
        // The flag above is cleared before this step is queued. Otherwise a cancellation handled
        // in between could close an overlay that belongs to a later request.
        platform::mainAsync([weak, reply, result] {
            if (!result) return reply(failure(result.error().localizedDescription()));
            // The overlay delivers encoded image data, which has to be decoded before it can be
            // recorded. If the runner has gone, the agent still gets its image, but nothing is
            // recorded.
            const ImageImport::Result decoded = ImageImport::load(result->data);
            if (!decoded) return reply(failure(QStringLiteral("Zentrope could not prepare the selected area.")));
            if (const auto runner = weak.lock()) runner->history_.record(*decoded);
            reply(imageResponse(*decoded, QStringLiteral("the selected area"), 0));
        });
    });
    // The capture may have ended during the call above, for example by failing at once; then there
    // is nothing left to cancel.
    if (!cancellation || !*waiting) return;
    // A full-screen overlay must not outlive the agent that asked for it.
    cancellation->onCancel([weak, waiting] {
        // The cancellation may come from any thread, so the flag is checked after the move to the
        // main thread, where the area may have been finished meanwhile.
        platform::mainAsync([weak, waiting] {
            const auto runner = weak.lock();
            if (!runner || !*waiting) return;
            if (ZentropeAutomationHost* host = runner->services_.application ? runner->services_.application() : nullptr)
                host->cancelAutomationCapture();
        });
    });
}

void AgentToolRunner::deliver(const CaptureResult& result, const QString& label, const QString& notice, Reply reply) {
    platform::mainAsync([self = shared_from_this(), result, label, notice, reply] {
        if (!result) return reply(failure(result.error()));
        const ActiveCapture capture(*result, self->captureScale());
        // History, toast and reply wait for the redaction. A capture that fails it is neither
        // recorded nor sent, and no notice is shown for it.
        self->applyAutoRedact(capture, [self, label, notice, reply](RedactOutcome outcome) {
            if (!outcome) return reply(failure(outcome.error()));
            // The redacted version is recorded, so later tools that use the latest capture do not
            // see the covered content either.
            self->history_.record(outcome->first);
            self->showToast(notice, 2);
            reply(imageResponse(outcome->first, label, outcome->second));
        });
    });
}

void AgentToolRunner::applyAutoRedact(const ActiveCapture& capture, std::function<void(RedactOutcome)> completion) {
    if (!services_.preferences.autoRedactEnabled()) return completion(std::pair{capture, 0L});
    const RedactionStyle style = services_.preferences.redactionStyle();
    scan(capture, [self = shared_from_this(), capture, style, completion](std::optional<Findings> findings) {
        // No findings object means that the scan failed, and the capture is held back; an empty
        // one means that nothing was found, and it goes on unchanged with a count of 0. Three
        // findings give a count of 3 in the summary.
        if (!findings) return completion(std::unexpected(unscannedMessage));
        if (findings->empty()) return completion(std::pair{capture, 0L});
        const std::optional<ActiveCapture> redacted = self->services_.redaction->redactedCapture(capture, *findings, style);
        if (!redacted) return completion(std::unexpected(unscannedMessage));
        completion(std::pair{*redacted, long(findings->size())});
    });
}

void AgentToolRunner::scan(const ActiveCapture& capture, std::function<void(std::optional<Findings>)> completion) {
    if (!services_.redaction) {
        // Queued and not called directly, so the completion comes later on the main thread whether
        // or not a scan is possible.
        platform::mainAsync([completion] { completion(std::nullopt); });
        return;
    }
    // Image, language and detection settings are copied here, before the work moves to another
    // thread, so the scan does not read the preferences or the runner in the background.
    platform::globalAsync(
        [redaction = services_.redaction, image = capture.image(), language = language(),
         detection = services_.preferences.privateHandoffDetection(), completion] {
            auto result = redaction->scanSynchronously(image, language, detection);
            std::optional<Findings> findings = result ? std::optional(std::move(*result)) : std::nullopt;
            platform::mainAsync([completion, findings] { completion(findings); });
        },
        platform::QualityOfService::userInitiated);
}

void AgentToolRunner::image(const Arguments& arguments, const char* key, Reply reply,
                            std::function<void(ActiveCapture)> then) {
    const auto found = arguments.find(key);
    // A missing key and an empty value both mean the latest capture. In that case `then` runs
    // before this method returns, while for a file it is called from the loader's callback.
    if (found == arguments.end() || found->second.empty()) {
        const std::optional<ActiveCapture> latest = history_.latest();
        if (!latest) return reply(failure(noCaptureMessage));
        return then(*latest);
    }
    const QString path = QString::fromStdString(found->second);
    // The agent's working folder is zentrope-mcp's to know, not ours: it makes paths absolute.
    if (!AgentImageFile::isAbsolute(path))
        return reply(failure(QStringLiteral("Zentrope could not open the image at %1: the path is relative, and Zentrope "
                                            "cannot tell which folder it is relative to. Pass an absolute path.")
                                 .arg(AgentOutsideText::oneLine(path))));
    AgentImageFile::load(path, maximumImageFileSize,
                         [reply, then](const QString& path, AgentImageFile::Result result) {
                             // The loader's error text may contain parts of the path, so it is
                             // escaped as well to keep the reply on one line.
                             if (!result)
                                 return reply(failure(QStringLiteral("Zentrope could not open the image at %1: %2")
                                                          .arg(AgentOutsideText::oneLine(path),
                                                               AgentOutsideText::oneLine(result.error()))));
                             then(*result);
                         });
}

double AgentToolRunner::captureScale() const {
    if (services_.captureScale) return services_.captureScale();
    // With screens at 1 and 2 the result is 2; starting from 1 also covers having no screens.
    double scale = 1;
    for (const platform::ScreenInfo& screen : platform::Screens::current().screens()) scale = std::max(scale, screen.scale);
    return scale;
}

void AgentToolRunner::showToast(const QString& text, double duration) const {
    if (services_.showToast) services_.showToast(text, duration);
    else PreviewToast::show(text, duration);
}

} // namespace zentrope
