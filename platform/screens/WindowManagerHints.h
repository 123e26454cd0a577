#pragma once

class QWindow;

namespace zentrope::platform {

// Asks the window manager to show the window on every virtual desktop (EWMH _NET_WM_DESKTOP
// 0xFFFFFFFF), before it is mapped and again once it is. Main thread; no effect off X11.
void showOnAllDesktops(QWindow* window);

} // namespace zentrope::platform
