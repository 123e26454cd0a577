#include "X11GlobalKeyMonitor.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace zentrope::platform {

X11GlobalKeyMonitor::X11GlobalKeyMonitor() = default;

X11GlobalKeyMonitor::~X11GlobalKeyMonitor() { stop(); }

bool X11GlobalKeyMonitor::start(std::function<void(std::uint32_t)> onKeyPress) {
    stop();
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 1;
    if (!XQueryExtension(display_, "XInputExtension", &extensionOpcode_, &event, &error) ||
        XIQueryVersion(display_, &major, &minor) != Success || (major == 2 && minor < 1)) {
        stop();
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    XFlush(display_);
    onKeyPress_ = std::move(onKeyPress);
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    return true;
}

void X11GlobalKeyMonitor::stop() {
    // Stopping may happen inside the notifier's own signal, so it goes at the next turn.
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    onKeyPress_ = nullptr;
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
}

void X11GlobalKeyMonitor::readEvents() {
    // The handler may stop this monitor; the display is checked again after every event.
    while (display_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != extensionOpcode_) continue;
        if (!XGetEventData(display_, cookie)) continue;
        std::uint32_t keycode = 0;
        const bool isPress = cookie->evtype == XI_RawKeyPress;
        if (isPress) keycode = std::uint32_t(static_cast<const XIRawEvent*>(cookie->data)->detail);
        XFreeEventData(display_, cookie);
        if (isPress && onKeyPress_) {
            auto handler = onKeyPress_;
            handler(keycode);
        }
    }
}

} // namespace zentrope::platform
