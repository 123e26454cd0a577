#pragma once

#include "ActiveCapture.h"

#include <optional>
#include <utility>
#include <vector>

namespace zentrope {

// The last two images captured for an agent, oldest first, so that tools called without a
// path read the latest and compare can take the last two. Main thread only.
class AgentCaptureHistory {
public:
    AgentCaptureHistory() = default;
    explicit AgentCaptureHistory(std::vector<ActiveCapture> captures) : captures_(std::move(captures)) {}

    // Appends; only the last two remain.
    void record(const ActiveCapture& capture);
    std::optional<ActiveCapture> latest() const;
    // (before, after) when exactly two are held.
    std::optional<std::pair<ActiveCapture, ActiveCapture>> pair() const;
    const std::vector<ActiveCapture>& captures() const { return captures_; }

private:
    std::vector<ActiveCapture> captures_;
};

} // namespace zentrope
