/*
 * Opens a private X connection, selects one type of raw event on the root window and hands each
 * event's detail to a callback. A Qt socket notifier wakes the reader when data arrives, so the
 * starting thread needs a running event loop.
 */
#include "XInputRawEvents.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace zentrope::platform {

XInputRawEvents::XInputRawEvents() = default;
XInputRawEvents::~XInputRawEvents() { stop(); }

bool XInputRawEvents::start(int rawEventType, std::function<void(std::uint32_t)> onEvent) {
    // Starting again replaces the earlier connection and callback.
    stop();
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 1;
    // A server that offers only 2.0 is refused here.
    if (!XQueryExtension(display_, "XInputExtension", &extensionOpcode_, &event, &error) ||
        XIQueryVersion(display_, &major, &minor) != Success || (major == 2 && minor < 1)) {
        stop();
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, rawEventType);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    // Pushes the buffered selection out now, since the notifier waits for data that would not come
    // without it.
    XFlush(display_);
    eventType_ = rawEventType;
    onEvent_ = std::move(onEvent);
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    return true;
}

void XInputRawEvents::stop() {
    // Stopping may happen inside the notifier's own signal, so it goes at the next turn.
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    onEvent_ = nullptr;
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
}

void XInputRawEvents::readEvents() {
    // The handler may stop this monitor; the display is checked again after every event.
    while (display_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != extensionOpcode_) continue;
        if (!XGetEventData(display_, cookie)) continue;
        std::uint32_t detail = 0;
        const bool wanted = cookie->evtype == eventType_;
        if (wanted) detail = std::uint32_t(static_cast<const XIRawEvent*>(cookie->data)->detail);
        // The event data is freed before the handler runs, because the handler may close the
        // display.
        XFreeEventData(display_, cookie);
        if (wanted && onEvent_) {
            // The copy keeps the callable alive while it runs, even if it calls stop, which clears
            // the member.
            auto handler = onEvent_;
            handler(detail);
        }
    }
}

} // namespace zentrope::platform
