#include "WindowManagerHints.h"

#include "XcbConnection.h"

#include <QWindow>

namespace zentrope::platform {

void showOnAllDesktops(QWindow* window) {
    xcb_connection_t* c = xcb::qtConnection();
    if (!c || !window) return;
    // Qt's own thread reads this connection: xcb's blocking wait is the one that wakes.
    const xcb_atom_t desktop = xcb::atom(c, "_NET_WM_DESKTOP", std::nullopt);
    if (desktop == XCB_ATOM_NONE) return;
    const std::uint32_t all = 0xFFFFFFFF;
    const auto id = xcb_window_t(window->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &all);
    // A mapped window moves only when asked through the root window.
    xcb::sendToManager(c, xcb::qtRootWindow(), id, desktop, {all, 2});
    xcb_flush(c);
}

} // namespace zentrope::platform
