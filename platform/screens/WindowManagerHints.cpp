#include "WindowManagerHints.h"

#include "XcbConnection.h"

#include <QWindow>

#include <cstring>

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
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = desktop;
    message.data.data32[0] = all;
    message.data.data32[1] = 2;
    xcb_send_event(c, 0, xcb::qtRootWindow(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

} // namespace zentrope::platform
