#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zentrope {

namespace platform {
class Input;
class Workspace;
} // namespace platform

// The synthetic paste key of a Send to step.
namespace CaptureWorkflowPaste {

struct Keyboard {
    // Whether keys can be posted to other applications (an X11 session with XTest).
    std::function<bool()> isAllowed;
    // Posts Ctrl+V. Terminals pass it to their program as ^V, which is what a terminal agent
    // reads, so `control` (the terminal form) presses the same key.
    std::function<void(bool control)> press;
    // The process of the active window, to check that a target is still in front.
    std::function<std::optional<std::int64_t>()> frontmost;

    static Keyboard live();
    static Keyboard over(std::shared_ptr<platform::Input> input, std::shared_ptr<platform::Workspace> workspace);
};

} // namespace CaptureWorkflowPaste

} // namespace zentrope
