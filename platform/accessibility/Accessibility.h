#pragma once

#include "AccessibleElement.h"

namespace zentrope::platform {

// Other applications' interface elements. Any thread; calls block briefly while the other
// application answers.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Whether the desktop lets Zentrope read and drive other applications. With `prompt`, a
    // desktop that does not yet is asked to; the answer still describes the state before. That
    // changes a setting of the person's desktop, so it is asked only when the person chose it.
    virtual bool isTrusted(bool prompt) = 0;
    // The application whose window is active.
    virtual AccessibleElementRef focusedApplication() = 0;
    // The application element of a process.
    virtual AccessibleElementRef application(std::int64_t processID) = 0;

    // The service the application uses: the desktop's unless another was set.
    static std::shared_ptr<Accessibility> shared();
    static void setShared(std::shared_ptr<Accessibility> accessibility);
};

} // namespace zentrope::platform
