#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;
typedef struct _XDisplay Display;

namespace zentrope::platform {

// Raw device events of the X Input extension (version 2.1 or later), which the server sends to
// every client that asks on the root window, whichever window has the keyboard or the pointer
// and even during another client's grab. A private Xlib connection, read on the main thread.
// Used by the global key and button monitors.
class XInputRawEvents {
public:
    XInputRawEvents();
    ~XInputRawEvents();
    XInputRawEvents(const XInputRawEvents&) = delete;
    XInputRawEvents& operator=(const XInputRawEvents&) = delete;
    // Reports the detail (keycode or button) of every raw event of the XI type until stopped.
    bool start(int rawEventType, std::function<void(std::uint32_t detail)> onEvent);
    void stop();

private:
    void readEvents();

    Display* display_ = nullptr;
    int extensionOpcode_ = 0;
    int eventType_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(std::uint32_t)> onEvent_;
};

} // namespace zentrope::platform
