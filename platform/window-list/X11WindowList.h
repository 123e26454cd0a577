#pragma once

#include "WindowList.h"

#include <memory>
#include <mutex>

namespace zentrope::platform {

namespace xcb {
class Connection;
}

// The window manager's client list (_NET_CLIENT_LIST_STACKING) with each client's frame
// (_NET_FRAME_EXTENTS), title (_NET_WM_NAME, else WM_NAME), process (_NET_WM_PID) and class
// (WM_CLASS). Without a window manager, the viewable top-level children of the root. Listings
// run one at a time on a private connection.
class X11WindowList final : public WindowList {
public:
    X11WindowList();
    ~X11WindowList() override;
    std::expected<std::vector<WindowInfo>, WindowListError> windows(const std::vector<ScreenInfo>& screens) override;

private:
    std::mutex mutex_;
    std::unique_ptr<xcb::Connection> connection_;
};

} // namespace zentrope::platform
