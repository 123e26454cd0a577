/*
 * Trims the history on each append, so old captures release their images.
 */
#include "AgentCaptureHistory.h"

namespace zentrope {

void AgentCaptureHistory::record(const ActiveCapture& capture) {
    captures_.push_back(capture);
    // Also shortens a longer history passed to the constructor: 5 held plus 1 new erases the first
    // 4.
    if (captures_.size() > 2) captures_.erase(captures_.begin(), captures_.end() - 2);
}

std::optional<ActiveCapture> AgentCaptureHistory::latest() const {
    if (captures_.empty()) return std::nullopt;
    return captures_.back();
}

std::optional<std::pair<ActiveCapture, ActiveCapture>> AgentCaptureHistory::pair() const {
    if (captures_.size() != 2) return std::nullopt;
    return std::pair{captures_[0], captures_[1]};
}

} // namespace zentrope
