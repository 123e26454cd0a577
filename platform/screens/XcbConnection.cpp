/*
 * Bounds the waits for the X server and builds shared window, atom and selection queries on top.
 * awaitReply() polls for one reply until a deadline, and await() and sync() rest on it. replyBy()
 * chooses between that and xcb's blocking call, depending on whether a deadline was given, so the
 * queries work on private connections and on Qt's. Connection::open() connects on another thread,
 * finds the default screen and hands both to an object that disconnects when destroyed.
 */
#include "XcbConnection.h"

#include "Dispatch.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <condition_variable>
#include <mutex>

namespace zentrope::platform::xcb {

void* awaitReply(xcb_connection_t* connection, unsigned int sequence, Deadline deadline, WaitOutcome& outcome) {
    // Requests still sitting in xcb's output buffer would otherwise get no answer to wait for.
    xcb_flush(connection);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // A nonzero result means the request is finished, with a reply or without one. The error
        // is freed here; the reply passes to the caller, who must free it.
        if (xcb_poll_for_reply(connection, sequence, &reply, &error)) {
            std::free(error);
            outcome = reply ? WaitOutcome::reply : WaitOutcome::failed;
            return reply;
        }
        if (xcb_connection_has_error(connection)) {
            outcome = WaitOutcome::failed;
            return nullptr;
        }
        // The cast drops fractions, so less than one millisecond left already counts as timed out.
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) {
            outcome = WaitOutcome::timedOut;
            return nullptr;
        }
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        // The result is ignored because the loop checks everything again. The cap makes it look at
        // least once a second: with 9500 ms left it sleeps 1000 at most.
        poll(&descriptor, 1, int(std::clamp<long long>(remaining.count(), 1, 1000)));
    }
}

WaitOutcome sync(xcb_connection_t* connection, Deadline deadline) {
    WaitOutcome outcome;
    // The server handles one connection's requests in order, so an answer to this one shows that
    // the earlier ones are done. The reply itself is dropped.
    await<xcb_get_input_focus_reply_t>(connection, xcb_get_input_focus(connection), deadline, outcome);
    return outcome;
}

namespace {

// A reply within the deadline, or through xcb's blocking wait when there is none.
template <typename R, typename Cookie>
Reply<R> replyBy(xcb_connection_t* connection, Cookie cookie, std::optional<Deadline> deadline,
                 R* (*blocking)(xcb_connection_t*, Cookie, xcb_generic_error_t**)) {
    // With a null error pointer xcb discards the error, so an empty Reply is the sign of failure.
    if (!deadline) return Reply<R>(blocking(connection, cookie, nullptr));
    WaitOutcome outcome;
    return await<R>(connection, cookie, *deadline, outcome);
}

} // namespace

std::optional<xcb_window_t> topLevelAncestor(xcb_connection_t* connection, xcb_window_t window,
                                             std::optional<Deadline> deadline) {
    for (;;) {
        const auto tree = replyBy<xcb_query_tree_reply_t>(connection, xcb_query_tree(connection, window), deadline,
                                                          &xcb_query_tree_reply);
        if (!tree) return std::nullopt;
        // Climbs one parent per round trip: for window 30 in frame 20 on root 10, the first turn
        // moves to 20 and the second returns it. The root has no parent, so asking about the root
        // returns the root. One deadline covers the whole climb.
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return window;
        window = tree->parent;
    }
}

std::string compositingSelection() {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    // A null name makes xcb read DISPLAY: ":0.1" gives screen 1 and so _NET_WM_CM_S1. If it cannot
    // be parsed, screen 0 is assumed.
    const bool parsed = xcb_parse_display(nullptr, &host, &display, &screen) != 0;
    std::free(host);
    return "_NET_WM_CM_S" + std::to_string(parsed ? screen : 0);
}

std::vector<xcb_atom_t> atoms(xcb_connection_t* connection, std::initializer_list<std::string_view> names,
                              std::optional<Deadline> deadline, bool onlyIfExists) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    // All requests go out before the first wait; waiting inside this loop would cost a round trip
    // per name.
    for (const std::string_view name : names)
        cookies.push_back(xcb_intern_atom(connection, onlyIfExists ? 1 : 0, std::uint16_t(name.size()), name.data()));
    std::vector<xcb_atom_t> result;
    result.reserve(names.size());
    for (const xcb_intern_atom_cookie_t cookie : cookies) {
        const auto reply = replyBy<xcb_intern_atom_reply_t>(connection, cookie, deadline, &xcb_intern_atom_reply);
        // A missing answer still takes its place, so result[i] belongs to the i-th name and atom()
        // can rely on front().
        result.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    return result;
}

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name, std::optional<Deadline> deadline,
                bool onlyIfExists) {
    return atoms(connection, {name}, deadline, onlyIfExists).front();
}

void sendToManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                   std::initializer_list<std::uint32_t> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    // The message holds five items: further ones are dropped, and those not given stay zero from
    // the initialisation.
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 5), message.data.data32);
    // The window manager listens on the root with these substructure masks, so the event reaches
    // it there and not the window's own client.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
}

bool compositingManagerRuns(xcb_connection_t* connection, std::optional<Deadline> deadline) {
    // Only an existing atom: a selection nobody ever named has no owner.
    const xcb_atom_t selection = atom(connection, compositingSelection(), deadline, true);
    if (selection == XCB_ATOM_NONE) return false;
    const auto owner = replyBy<xcb_get_selection_owner_reply_t>(
        connection, xcb_get_selection_owner(connection, selection), deadline, &xcb_get_selection_owner_reply);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

namespace {

// xcb_connect waits for the server's setup without any bound, so it runs on the blocking pool
// while the caller waits at most `serverTimeout`. Not on the shared pool: when image work holds
// every thread of it, the connection would wait there and the caller would blame the server.
// A connection that comes after the caller gave up is closed at once.
xcb_connection_t* connectWithin(Deadline deadline, int& screenNumber, WaitOutcome& outcome) {
    struct Attempt {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false, abandoned = false;
        xcb_connection_t* connection = nullptr;
        int screenNumber = 0;
    };
    // Shared with the task, which may still be inside xcb_connect after this function has
    // returned.
    auto attempt = std::make_shared<Attempt>();
    blockingAsync([attempt] {
        int screen = 0;
        // Connects before taking the mutex: the caller needs the mutex to wake at its deadline and
        // mark the attempt abandoned.
        xcb_connection_t* connection = xcb_connect(nullptr, &screen);
        std::lock_guard lock(attempt->mutex);
        if (attempt->abandoned) return xcb_disconnect(connection);
        attempt->connection = connection;
        attempt->screenNumber = screen;
        attempt->finished = true;
        attempt->done.notify_all();
    });
    std::unique_lock lock(attempt->mutex);
    // Both flags change under the mutex, so exactly one side ends up with the connection: the
    // caller if it sees finished, the task if it finds abandoned set.
    if (!attempt->done.wait_until(lock, deadline, [&] { return attempt->finished; })) {
        attempt->abandoned = true;
        outcome = WaitOutcome::timedOut;
        return nullptr;
    }
    // xcb_connect returns an object even when it fails, and that object must be disconnected too.
    if (xcb_connection_has_error(attempt->connection)) {
        xcb_disconnect(attempt->connection);
        outcome = WaitOutcome::failed;
        return nullptr;
    }
    screenNumber = attempt->screenNumber;
    outcome = WaitOutcome::reply;
    return attempt->connection;
}

} // namespace

std::unique_ptr<Connection> Connection::open(WaitOutcome* outcome) {
    WaitOutcome result;
    int screenNumber = 0;
    xcb_connection_t* connection = connectWithin(deadlineFromNow(), screenNumber, result);
    if (outcome) *outcome = result;
    if (!connection) return nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Screens can only be reached by stepping through the setup data; screen 2 takes two steps.
    // Running out means the server has no screen of that number.
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        if (outcome) *outcome = WaitOutcome::failed;
        return nullptr;
    }
    // The screen points into setup data owned by the connection, so it is valid just as long as
    // this object.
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
