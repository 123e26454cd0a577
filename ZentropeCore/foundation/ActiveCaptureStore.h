#pragma once

#include "ActiveCapture.h"

#include <expected>
#include <optional>

namespace zentrope {

// The single holder of the current capture. The application makes one at start-up; every
// command on the current capture reads and writes it there. Main thread only.
class ActiveCaptureStore {
public:
    const std::optional<ActiveCapture>& current() const { return current_; }
    void setCurrent(std::optional<ActiveCapture> capture) { current_ = std::move(capture); }

    // A bitmap becomes the current capture (scale clamped, PNG encoded once) and is returned.
    // An error returns none and keeps the previous capture; reporting it is the caller's job.
    template <typename Error>
    std::optional<ActiveCapture> commit(const std::expected<ImageRef, Error>& result, double scale = 1) {
        if (!result) return std::nullopt;
        current_.emplace(*result, scale);
        return current_;
    }

    // Makes the capture current as it is: no clamping, no encoding.
    void restore(ActiveCapture capture) { current_ = std::move(capture); }

private:
    std::optional<ActiveCapture> current_;
};

} // namespace zentrope
