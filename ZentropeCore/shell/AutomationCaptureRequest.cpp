#include "AutomationCaptureRequest.h"

#include "ZentropeAutomationImageWork.h"

namespace zentrope {

void AutomationCaptureRequest::finish(Result result) {
    if (!completion_) return;
    // Taken out first, so that a finish from inside the callback finds the request answered.
    Completion completion = std::exchange(completion_, nullptr);
    completion(std::move(result));
}

void AutomationCaptureRequest::captureDelivered(const ActiveCapture& capture, bool copiesToClipboard) {
    if (!copiesToClipboard) {
        finish(std::unexpected(ZentropeAutomationError::unscanned()));
        return;
    }
    finish(ZentropeAutomationImageWork::png(capture, std::nullopt));
}

} // namespace zentrope
