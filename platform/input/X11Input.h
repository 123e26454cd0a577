#pragma once

#include "Input.h"

#include <memory>
#include <mutex>

namespace zentrope::platform {

namespace xcb {
class Connection;
}

// XTest input on a private connection to the X server: wheel clicks are buttons 4 (up) and 5
// (down). Activation goes through the window manager's _NET_ACTIVE_WINDOW request; without a
// window manager the window is raised and given the keyboard directly.
class X11Input final : public Input {
public:
    X11Input();
    ~X11Input() override;

    std::optional<QPoint> pointerLocation() override;
    bool warpPointer(QPoint location) override;
    bool postPointerMotion(QPoint location) override;
    bool postWheelClicks(int clicks) override;
    bool click(QPoint location) override;
    bool canPostKeys() override;
    bool postPasteKey(PasteKey key = PasteKey::controlV) override;
    bool isProcessRunning(std::int64_t processID) override;
    bool isApplicationActive(std::int64_t processID) override;
    bool activateApplication(std::int64_t processID) override;

private:
    // The connection, opened again after a failure; null when the server cannot be reached.
    xcb::Connection* connection();
    // Waits until the server has handled every request sent; drops the connection on failure.
    bool settle();

    std::mutex mutex_;
    std::unique_ptr<xcb::Connection> connection_;
};

} // namespace zentrope::platform
