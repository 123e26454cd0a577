#include "XcbConnection.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <poll.h>

#include <algorithm>

namespace zentrope::platform::xcb {

void* awaitReply(xcb_connection_t* connection, unsigned int sequence, Deadline deadline, WaitOutcome& outcome) {
    xcb_flush(connection);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(connection, sequence, &reply, &error)) {
            std::free(error);
            outcome = reply ? WaitOutcome::reply : WaitOutcome::failed;
            return reply;
        }
        if (xcb_connection_has_error(connection)) {
            outcome = WaitOutcome::failed;
            return nullptr;
        }
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) {
            outcome = WaitOutcome::timedOut;
            return nullptr;
        }
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&descriptor, 1, int(std::clamp<long long>(remaining.count(), 1, 1000)));
    }
}

WaitOutcome sync(xcb_connection_t* connection, Deadline deadline) {
    WaitOutcome outcome;
    await<xcb_get_input_focus_reply_t>(connection, xcb_get_input_focus(connection), deadline, outcome);
    return outcome;
}

std::unique_ptr<Connection> Connection::open() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<Connection>(new Connection(connection, it.data));
}

Connection::~Connection() { xcb_disconnect(connection_); }

xcb_connection_t* qtConnection() {
    auto* application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return application ? application->connection() : nullptr;
}

xcb_window_t qtRootWindow() {
    xcb_connection_t* connection = qtConnection();
    if (!connection) return 0;
    // Qt opens the display that DISPLAY names; its default screen is the one Qt uses.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return it.rem ? it.data->root : 0;
}

} // namespace zentrope::platform::xcb
