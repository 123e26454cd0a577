#pragma once

#include "Input.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zentrope {

namespace platform {
class Workspace;
} // namespace platform

// The synthetic paste key of a Send to step.
namespace CaptureWorkflowPaste {

struct Keyboard {
    // Whether keys can be posted to other applications (an X11 session with XTest).
    std::function<bool()> isAllowed;
    // Posts the paste key the target expects (SendToPasteKey).
    std::function<void(platform::PasteKey key)> press;
    // The process of the active window, and the window, to check that a target is still in front.
    std::function<std::optional<std::int64_t>()> frontmost;
    std::function<std::optional<std::uint32_t>()> activeWindow;

    static Keyboard live();
    static Keyboard over(std::shared_ptr<platform::Input> input, std::shared_ptr<platform::Workspace> workspace);
};

} // namespace CaptureWorkflowPaste

} // namespace zentrope
