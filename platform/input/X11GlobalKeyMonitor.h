#pragma once

#include "GlobalKeyMonitor.h"
#include "XInputRawEvents.h"

namespace zentrope::platform {

// Raw key presses of the X Input extension: seen whichever window has the keyboard.
class X11GlobalKeyMonitor final : public GlobalKeyMonitor {
public:
    bool start(std::function<void(std::uint32_t)> onKeyPress) override;
    void stop() override;

private:
    XInputRawEvents events_;
};

} // namespace zentrope::platform
