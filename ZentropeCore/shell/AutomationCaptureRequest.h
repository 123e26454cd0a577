#pragma once

#include "ActiveCapture.h"
#include "ZentropeAutomationError.h"
#include "ZentropeAutomationImage.h"

#include <expected>
#include <functional>

namespace zentrope {

// One capture asked for by an automation caller or an agent, left with the application until
// the capture is delivered, cancelled, fails or is superseded. Answered exactly once: the
// completion is taken out before it is called, so a second answer does nothing. The
// application holds at most one and takes it out of its field before answering it. Main
// thread only.
class AutomationCaptureRequest {
public:
    using Result = std::expected<ZentropeAutomationImage, ZentropeAutomationError>;
    using Completion = std::function<void(Result)>;

    explicit AutomationCaptureRequest(Completion completion) : completion_(std::move(completion)) {}
    AutomationCaptureRequest(const AutomationCaptureRequest&) = delete;
    AutomationCaptureRequest& operator=(const AutomationCaptureRequest&) = delete;

    // Answers with the result unless already answered.
    void finish(Result result);
    // The capture for this request succeeded and is on its way to delivery.
    void markCaptured() { isCaptured_ = true; }
    // Answers from the delivered capture: its PNG when it was copied to the clipboard,
    // `encodingFailed` without PNG bytes, `unscanned` when it was not copied (its Auto Redact
    // scan failed, so it must not leave the application).
    void captureDelivered(const ActiveCapture& capture, bool copiesToClipboard);

    bool isCaptured() const { return isCaptured_; }
    bool isFinished() const { return !completion_; }

private:
    Completion completion_;
    bool isCaptured_ = false;
};

} // namespace zentrope
