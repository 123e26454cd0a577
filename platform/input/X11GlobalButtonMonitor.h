#pragma once

#include "GlobalButtonMonitor.h"
#include "XInputRawEvents.h"

namespace zentrope::platform {

// Raw button presses of the X Input extension: seen whichever application gets them.
class X11GlobalButtonMonitor final : public GlobalButtonMonitor {
public:
    bool start(std::function<void(std::uint32_t)> onPress) override;
    void stop() override;

private:
    XInputRawEvents events_;
};

} // namespace zentrope::platform
