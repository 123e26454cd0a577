#pragma once

// One scrolling capture through the capture service, waited for from the test's thread while
// its event loop runs.

#include "CaptureService.h"
#include "TestSupport.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace zentrope::testing {

struct ScrollingCaptureOutcome {
    CaptureService::ImageResult result;
    double scale = 1;
};

// None when the capture did not end within `limit`. `interactionVisible` hears when the capture
// shows and hides what the person can interact with.
inline std::optional<ScrollingCaptureOutcome> runScrollingCapture(std::chrono::seconds limit,
                                                                  std::function<void(bool)> interactionVisible = nullptr) {
    std::mutex mutex;
    std::optional<ScrollingCaptureOutcome> outcome;
    CaptureService service;
    service.captureScrolling(20000, std::move(interactionVisible), [&](CaptureService::ImageResult result, double scale) {
        std::lock_guard lock(mutex);
        outcome.emplace(ScrollingCaptureOutcome{std::move(result), scale});
    });
    const bool ended = waitUntil(
        [&] {
            std::lock_guard lock(mutex);
            return outcome.has_value();
        },
        limit);
    std::lock_guard lock(mutex);
    return ended ? outcome : std::nullopt;
}

} // namespace zentrope::testing
