#pragma once

#include "WindowList.h"

#include <memory>
#include <mutex>

namespace zentrope::platform {

namespace xcb {
class Connection;
enum class WaitOutcome;
} // namespace xcb

// The window manager's client list (_NET_CLIENT_LIST_STACKING) with each client's frame
// (_NET_FRAME_EXTENTS), title (_NET_WM_NAME, else WM_NAME), process (_NET_WM_PID) and class
// (WM_CLASS). Without a window manager, the viewable top-level children of the root. Listings
// run one at a time on a private connection.
class X11WindowList final : public WindowList {
public:
    X11WindowList();
    ~X11WindowList() override;
    std::expected<std::vector<WindowInfo>, WindowListError> windows(const std::vector<ScreenInfo>& screens) override;
    // Asks the X Resource extension for the local client that owns the window.
    std::optional<std::int64_t> clientProcessID(std::uint32_t window) override;

private:
    // The private connection, opened again after a failure; none when the server is out of reach.
    xcb::Connection* connection();

    std::mutex mutex_;
    std::unique_ptr<xcb::Connection> connection_;
    // How the last attempt to open the connection ended.
    xcb::WaitOutcome connected_{};
};

} // namespace zentrope::platform
