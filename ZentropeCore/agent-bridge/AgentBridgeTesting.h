/*
 * Replaces the application, the redaction and the image readers so that a real AgentToolRunner can
 * be tested without a screen or text recognition. RunnerHarness wires the fakes into the runner's
 * services and gathers its replies. A test sets the harness fields, issues a tool call and waits
 * for the answer; captures stay open until the test completes or cancels them.
 */
#pragma once

// Stand-ins for the tool runner's services. Test code only.

#include "AgentToolRunner.h"
#include "Dispatch.h"
#include "MemoryUserDefaults.h"
#include "ZentropeApplicationTesting.h"

namespace zentrope::testing {

// Holds at most one capture open. The test ends it by calling pending itself or through
// cancelAutomationCapture().
class FakeAutomationHost final : public ZentropeAutomationHost {
public:
    bool actionsEnabled = true;
    AutomationCaptureRequest::Completion pending;
    int cancelled = 0;

    bool captureActionsEnabled() const override { return actionsEnabled; }
    void startAutomationCapture(ZentropeAutomationCaptureType, bool, AutomationCaptureRequest::Completion completion) override {
        // Refuses inline with busy, either because a capture is still pending or because actions
        // are off, and leaves an earlier pending completion untouched.
        if (pending || !actionsEnabled) return completion(std::unexpected(ZentropeAutomationError::busy()));
        pending = std::move(completion);
    }
    // As the application: the overlay closes and the request is answered as cancelled.
    void cancelAutomationCapture() override {
        ++cancelled;
        // pending is emptied before the completion runs, so a completion that starts another
        // capture isn't refused as busy. With nothing pending only the counter changes.
        if (auto completion = std::exchange(pending, nullptr)) completion(std::unexpected(ZentropeAutomationError::cancelled()));
    }
    void openImportedImage(const ActiveCapture&,
                           std::function<void(std::expected<void, ZentropeAutomationError>)> onOpened) override {
        // The empty braces are a successful expected<void>, so opening succeeds at once.
        if (onOpened) onOpened({});
    }
    void countUsage(const QString&) override {}
};

// Finds one rectangle per scan, or fails when told to.
class FakeRedaction final : public ZentropeAutomationRedaction {
public:
    // Set to nullopt to make the scan fail; an empty Findings would instead be a successful scan
    // that found nothing.
    std::optional<Findings> findings = Findings{Rect(0, 0, 2, 2)};
    bool drawingFails = false;

    std::expected<Findings, QString> scanSynchronously(const ImageRef&, const QString&, const PrivateHandoffDetection&) const override {
        if (!findings) return std::unexpected(QStringLiteral("no"));
        return *findings;
    }
    std::optional<ActiveCapture> redactedCapture(const ActiveCapture& capture, const Findings&, RedactionStyle) const override {
        if (drawingFails) return std::nullopt;
        // The whole image turns black whatever the findings are, while size and scale are kept, so
        // a test can tell the redacted capture from the original by any pixel.
        return ActiveCapture(solidImage(capture.image()->width(), capture.image()->height(), Qt::black), capture.scale());
    }
};

// A runner over fakes; its replies are collected in order.
struct RunnerHarness {
    // The service lambdas below capture this, so a harness must stay where it was built: a copy or
    // a moved one would leave the runner pointing at the old object.
    std::shared_ptr<platform::MemoryUserDefaults> defaults = std::make_shared<platform::MemoryUserDefaults>();
    std::shared_ptr<FakeCaptureService> captureService = std::make_shared<FakeCaptureService>();
    std::shared_ptr<FakeRedaction> redaction = std::make_shared<FakeRedaction>();
    FakeAutomationHost host;
    bool hostExists = true;
    std::vector<std::pair<QString, double>> toasts;
    // What the recogniser is given and answers.
    std::vector<ImageRef> recognised;
    std::vector<platform::CancellationFlag> recognitionFlags;
    // When set, recognition answers only once its flag is set (as a cancelled read does).
    bool recognitionWaitsForCancellation = false;
    std::expected<RecognitionResult, RecognitionError> recognition = RecognitionResult({QStringLiteral("Hello")}, {});
    std::optional<EditorTextIndex> index;
    // Defaults to an empty optional, so there is no table unless a test sets one; code below works
    // the same way.
    TableReader::Result table = std::optional<ExtractedTable>();
    CodeReader::Result code = std::optional<ExtractedCode>();
    CaptureComparison::Outcome comparison = CaptureComparison::Outcome::unchanged();
    std::vector<AgentBridgeResponse> replies;
    std::shared_ptr<AgentToolRunner> runner;

    RunnerHarness() {
        // Written before the runner is made. The store handed to the runner is a second one over
        // the same defaults, so it sees this setting and later changes by the test.
        ZentropePreferencesStore(defaults).setAgentAccessEnabled(true);
        AgentToolRunner::Services services;
        // Evaluated at each lookup, so clearing hostExists in mid-test makes the application
        // vanish for the runner.
        services.application = [this]() -> ZentropeAutomationHost* { return hostExists ? &host : nullptr; };
        services.preferences = ZentropePreferencesStore(defaults);
        services.captureService = captureService;
        services.redaction = redaction;
        services.showToast = [this](const QString& text, double duration) { toasts.emplace_back(text, duration); };
        // A fixed scale keeps results independent of the screen the tests run on.
        services.captureScale = [] { return 2.0; };
        services.readers.recognise = [this](ImageRef image, const QString&, platform::CancellationFlag flag, auto completion) {
            recognised.push_back(image);
            recognitionFlags.push_back(flag);
            if (recognitionWaitsForCancellation) return;
            // The result is read from the harness when the queued block runs, not when the reader
            // is called, and the completion arrives on the main queue as with the live readers.
            platform::mainAsync([this, completion] { completion(recognition); });
        };
        services.readers.readTable = [this](ImageRef, const QString&, auto completion) {
            platform::mainAsync([this, completion] { completion(table); });
        };
        services.readers.readCode = [this](ImageRef, const QString&, auto completion) {
            platform::mainAsync([this, completion] { completion(code); });
        };
        services.readers.index = [this](ImageRef, const QString&, auto completion) {
            platform::mainAsync([this, completion] { completion(index); });
        };
        services.readers.compare = [this](ImageRef, ImageRef, auto completion) {
            platform::mainAsync([this, completion] { completion(comparison); });
        };
        runner = AgentToolRunner::make(std::move(services));
    }

    ZentropePreferencesStore preferences() const { return ZentropePreferencesStore(defaults); }

    // Runs one call and waits for its reply.
    AgentBridgeResponse call(const std::string& tool, AgentToolRunner::Arguments arguments = {}) {
        start(tool, std::move(arguments));
        return await();
    }
    void start(const std::string& tool, AgentToolRunner::Arguments arguments = {},
               std::shared_ptr<AgentBridgeCancellation> cancellation = nullptr) {
        // The count is taken before run(), because a reply may arrive inline. With 2 replies held,
        // expected becomes 3. Two starts in a row with no reply between them expect the same
        // count, so await() then returns after the first reply.
        const std::size_t before = replies.size();
        expected = before + 1;
        runner->run(AgentBridgeRequest{tool, std::move(arguments)},
                    [this](const AgentBridgeResponse& response) {
                        // Replies may come from the capture service's thread; the fakes answer inline.
                        replies.push_back(response);
                    },
                    std::move(cancellation));
    }
    // Returns the newest reply, which after a timeout may be an older call's, or an empty response
    // if there has been none. The failed expectation marks the test but doesn't stop it.
    AgentBridgeResponse await() {
        EXPECT_TRUE(waitUntil([this] { return replies.size() >= expected; })) << "no reply";
        return replies.empty() ? AgentBridgeResponse{} : replies.back();
    }
    // A capture_display call answered with the image.
    AgentBridgeResponse captureDisplay(ImageRef image) {
        start("capture_display");
        // The request may reach the capture service after run() has returned, so completing it has
        // to wait until its completion is stored.
        EXPECT_TRUE(waitUntil([this] { return !captureService->completions.empty(); }));
        captureService->complete(std::move(image));
        return await();
    }

    std::size_t expected = 0;
};

// Gives a success a visible text, so comparing it with an expected message fails readably instead
// of dereferencing an empty optional.
inline std::string errorOf(const AgentBridgeResponse& response) { return response.error.value_or("(no error)"); }

} // namespace zentrope::testing
