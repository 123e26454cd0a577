#pragma once

#include "GlobalKeyMonitor.h"

#include <memory>

class QSocketNotifier;
typedef struct _XDisplay Display;

namespace zentrope::platform {

// Raw key presses of the X Input extension (version 2.1 or later), which the server sends to
// every client that asks for them on the root window, whichever window has the keyboard and
// even during another client's grab. A private Xlib connection, read on the main thread.
class X11GlobalKeyMonitor final : public GlobalKeyMonitor {
public:
    X11GlobalKeyMonitor();
    ~X11GlobalKeyMonitor() override;
    bool start(std::function<void(std::uint32_t)> onKeyPress) override;
    void stop() override;

private:
    void readEvents();

    Display* display_ = nullptr;
    int extensionOpcode_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(std::uint32_t)> onKeyPress_;
};

} // namespace zentrope::platform
