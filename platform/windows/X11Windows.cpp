/*
 * Turns requests about a QWindow into window manager properties and messages on Qt's own xcb
 * connection. The floating requests tag the window with a dynamic property and install this object
 * as its event filter, which writes the state again at each show and sends an activation that had
 * to wait for the window to be exposed. Compositing is followed separately: the constructor
 * subscribes to ownership events and then reads the present state, and the native event filter
 * keeps it current and emits the change. Only the server time is read over a private connection,
 * so its events do not mix with Qt's.
 */
#include "X11Windows.h"

#include "XcbConnection.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QVariant>
#include <QWindow>

#include <xcb/xfixes.h>

#include <poll.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace zentrope::platform {

namespace {

constexpr std::uint32_t netWmStateAdd = 1;
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
// The source indication in EWMH messages: 1 stands for an ordinary application.
constexpr std::uint32_t fromApplication = 1;
// The window's hints: absent, or the index into FloatingAtoms::hints.
const char* const floatingFlag = "zentrope.floating";
// Numbering starts at 1 because toInt() on an absent property gives 0, which eventFilter() takes
// as "no hints".
enum Hints : int { surfaceHints = 1, keptAboveHints = 2 };
// True from activate() on a window that is not exposed until sendActivation() clears it.
const char* const activationFlag = "zentrope.activationPending";

struct FloatingAtoms {
    xcb_atom_t state, desktop, activeWindow;
    // A surface also leaves the taskbar and the pager; a window kept above stays listed.
    std::vector<xcb_atom_t> surface, keptAbove;

    // Any value other than keptAboveHints selects the surface list, 0 included, so callers must
    // rule out 0 first.
    const std::vector<xcb_atom_t>& states(int hints) const { return hints == keptAboveHints ? keptAbove : surface; }
};

// Qt's connection lives as long as the application, so its atoms are asked for once.
const FloatingAtoms& floatingAtoms(xcb_connection_t* connection) {
    // Only the first call uses its connection argument; later calls get the stored atoms whatever
    // they pass.
    static const FloatingAtoms atoms = [connection] {
        const std::vector<xcb_atom_t> a =
            xcb::atoms(connection,
                       {"_NET_WM_STATE", "_NET_WM_DESKTOP", "_NET_ACTIVE_WINDOW", "_NET_WM_STATE_STICKY",
                        "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"},
                       std::nullopt);
        // The indexes follow the order of the names above: a[3] is sticky, a[4] above, a[5] and
        // a[6] the two skip states. A name inserted among them shifts the ones after it.
        return FloatingAtoms{a[0], a[1], a[2], {a[3], a[4], a[5], a[6]}, {a[3], a[4]}};
    }();
    return atoms;
}

// Before the map the window carries the hints itself (Qt merges its own states into the
// property rather than replacing it); the window manager reads them when it manages the window.
void writeFloatingProperties(xcb_connection_t* connection, xcb_window_t window, int hints) {
    const FloatingAtoms& atoms = floatingAtoms(connection);
    xcb::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atoms.state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    std::vector<xcb_atom_t> values;
    // An absent property comes back with format 0 and leaves the list empty, so only our own
    // states are written.
    if (reply && reply->format == 32) {
        const auto* existing = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes: 12 bytes are three atoms.
        values.assign(existing, existing + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (xcb_atom_t state : atoms.states(hints)) {
        // Only missing states are added, so repeated shows do not make the property grow. If ABOVE
        // is already there, a surface gains STICKY and the two SKIP states.
        if (std::ranges::find(values, state) == values.end()) values.push_back(state);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
    // The changes travel on Qt's connection, so at a show the server handles them before the map
    // request that Qt sends afterwards.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.desktop, XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    xcb_flush(connection);
}

// A mapped window's state belongs to the window manager, which is asked instead.
void requestFloating(xcb_connection_t* connection, xcb_window_t window, int hints) {
    const FloatingAtoms& atoms = floatingAtoms(connection);
    const xcb_window_t root = xcb::qtRootWindow();
    const std::vector<xcb_atom_t>& states = atoms.states(hints);
    // One message carries at most two states. The four surface states take two messages, at i = 0
    // and i = 2, and the two kept-above states take one; an odd last state would go out with 0,
    // meaning no second one.
    for (std::size_t i = 0; i < states.size(); i += 2) {
        const xcb_atom_t second = i + 1 < states.size() ? states[i + 1] : 0;
        xcb::sendToManager(connection, root, window, atoms.state, {netWmStateAdd, states[i], second, fromApplication});
    }
    xcb::sendToManager(connection, root, window, atoms.desktop, {allDesktops, fromApplication});
    xcb_flush(connection);
}

} // namespace

// Qt writes WM_NORMAL_HINTS whole whenever it sets the geometry itself, without an aspect; the
// aspect is added to what is there, after Qt's own write.
void X11Windows::keepAspect(QWindow* window, QSize ratio) {
    xcb_connection_t* connection = xcb::qtConnection();
    // handle() is tested before winId(), because winId() would create the native window if there
    // were none. A ratio with a side of zero or less is ignored.
    if (!connection || !window || !window->handle() || ratio.isEmpty()) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    constexpr std::uint32_t aspectFlag = 1u << 7; // PAspect
    // WM_SIZE_HINTS is 18 values of 32 bits: the flags come first, the smallest aspect is at 11
    // and 12 and the largest at 13 and 14, each as width and height.
    constexpr std::uint32_t hintLongs = 18;
    xcb::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, hintLongs),
        nullptr));
    // Starts zeroed, so a missing or shorter property leaves the remaining fields unset and their
    // flags clear.
    std::uint32_t hints[hintLongs] = {};
    if (reply && reply->format == 32) {
        const auto count = std::min<std::uint32_t>(hintLongs, std::uint32_t(xcb_get_property_value_length(reply.get()) / 4));
        std::copy_n(static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())), count, hints);
    }
    const std::uint32_t width = std::uint32_t(ratio.width()), height = std::uint32_t(ratio.height());
    // Hints that already hold this ratio are not written again, which spares the window manager a
    // needless property change.
    if ((hints[0] & aspectFlag) && hints[11] == width && hints[12] == height && hints[13] == width && hints[14] == height)
        return;
    hints[0] |= aspectFlag;
    // Smallest and largest aspect are made equal, which pins the ratio: for 16:9, fields 11 and 13
    // become 16, and 12 and 14 become 9.
    hints[11] = hints[13] = width;
    hints[12] = hints[14] = height;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        hintLongs, hints);
    xcb_flush(connection);
}

bool X11Windows::waitUntilOffScreen(QWindow* window, std::chrono::milliseconds timeout) {
    xcb_connection_t* connection = xcb::qtConnection();
    if (!connection || !window || !window->handle()) return true;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_flush(connection);
    // The window itself leaves at once; a manager's frame stays mapped until the manager has
    // read the unmap, and until then it takes whatever input is sent to its place.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Looked up afresh in each round, since the manager may take the window out of its frame
        // in the meantime.
        const auto top = xcb::topLevelAncestor(connection, id, std::nullopt);
        if (!top) return true;
        xcb::Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, *top), nullptr));
        // A top-level window that can no longer be queried counts as off the screen, like one that
        // is not viewable.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return true;
        // Tested after the check, so even a zero timeout looks once. With 12 ms the checks fall at
        // about 0, 5, 10 and 15 ms, and the last gives up. The thread sleeps between them without
        // running the event loop.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

X11Windows::X11Windows() {
    if (!xcb::qtConnection()) return;
    // Subscribing comes before reading the state. A change between the two then still arrives as
    // an event, where the reverse order could miss it; an event for a change already read is
    // dropped as no change.
    watchCompositingManager();
    compositing_ = xcb::compositingManagerRuns(xcb::qtConnection(), std::nullopt);
}

X11Windows::~X11Windows() {
    // A nonzero event type means the filter was installed. The application object may already be
    // gone when this service is destroyed.
    if (selectionEventType_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11Windows::watchCompositingManager() {
    xcb_connection_t* connection = xcb::qtConnection();
    compositingSelection_ = xcb::atom(connection, xcb::compositingSelection(), std::nullopt);
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xfixes_id);
    // Leaving here keeps selectionEventType_ at 0 and installs no filter, so compositing_ stays as
    // the constructor reads it.
    if (!extension || !extension->present || compositingSelection_ == XCB_ATOM_NONE) return;
    // XFixes expects a client to negotiate the version before its other requests. The reply is
    // fetched only to complete that and is freed at once.
    xcb::Reply<xcb_xfixes_query_version_reply_t>(xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    // The owner can change by a new claim, by its window being destroyed or by its connection
    // closing; the last two cover a compositor that ends without giving the selection up.
    xcb_xfixes_select_selection_input(connection, xcb::qtRootWindow(), compositingSelection_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(connection);
    // Extension events are numbered from a base the server assigns at run time, so the type has to
    // be computed here.
    selectionEventType_ = extension->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool X11Windows::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !selectionEventType_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off before the
    // comparison.
    if ((event->response_type & 0x7f) != selectionEventType_) return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection != compositingSelection_) return false;
    const bool runs = notify->owner != XCB_WINDOW_NONE;
    // A handover from one compositing manager straight to another leaves the state true and emits
    // nothing.
    if (runs != compositing_) {
        // Stored before the signal, so a slot that asks compositingManagerRuns() gets the new
        // answer.
        compositing_ = runs;
        emit compositingChanged(runs);
    }
    return false;
}

void X11Windows::makeFloating(QWindow* window) { applyHints(window, surfaceHints); }

void X11Windows::keepAbove(QWindow* window) { applyHints(window, keptAboveHints); }

void X11Windows::applyHints(QWindow* window, int hints) {
    if (!window || window->property(floatingFlag).toInt() == hints) return;
    // The tag and the filter are set before the native window is looked for: a window that has
    // none yet gets its properties at its first show.
    window->setProperty(floatingFlag, hints);
    window->installEventFilter(this);
    xcb_connection_t* connection = xcb::qtConnection();
    if (!connection || !window->handle()) return;
    if (window->isVisible()) requestFloating(connection, static_cast<xcb_window_t>(window->winId()), hints);
    else writeFloatingProperties(connection, static_cast<xcb_window_t>(window->winId()), hints);
}

bool X11Windows::activeWindowIsOurs() const {
    xcb_connection_t* connection = xcb::qtConnection();
    if (!connection) return true;
    xcb::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, xcb::qtRootWindow(), floatingAtoms(connection).activeWindow, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    // Without a readable answer the active window counts as ours, so false is returned only when
    // another window is positively named.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return true;
    const xcb_window_t active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    if (active == XCB_WINDOW_NONE || active == xcb::qtRootWindow()) return true;
    const QWindowList windows = QGuiApplication::allWindows();
    return std::ranges::any_of(windows, [active](const QWindow* window) {
        // Windows without a native window are passed over, as winId() would create one for them.
        return window->handle() && static_cast<xcb_window_t>(window->winId()) == active;
    });
}

void X11Windows::activate(QWindow* window) {
    if (!window) return;
    window->installEventFilter(this);
    if (window->isExposed()) sendActivation(window);
    else window->setProperty(activationFlag, true);
}

void X11Windows::sendActivation(QWindow* window) {
    // Cleared first, so one request sends one message and a later expose does not take the
    // keyboard again.
    window->setProperty(activationFlag, false);
    xcb_connection_t* connection = xcb::qtConnection();
    if (!connection) {
        window->requestActivate();
        return;
    }
    // Window managers weigh this time against the user's last input to refuse stale requests;
    // without a server time the request goes out with the "current time" value.
    const std::uint32_t time = serverTime().value_or(XCB_CURRENT_TIME);
    xcb::sendToManager(connection, xcb::qtRootWindow(), static_cast<xcb_window_t>(window->winId()),
                       floatingAtoms(connection).activeWindow, {fromApplication, time, 0});
    xcb_flush(connection);
}

void X11Windows::beginMove(QWindow* window) {
    if (window) window->startSystemMove();
}

void X11Windows::beginResize(QWindow* window, Qt::Edges edges) {
    if (window) window->startSystemResize(edges);
}

bool X11Windows::eventFilter(QObject* watched, QEvent* event) {
    // Guards the cast below, as an event filter can be handed any QObject.
    if (!watched->isWindowType()) return false;
    auto* window = static_cast<QWindow*>(watched);
    // Qt sends the show event before it maps the window.
    const int hints = window->property(floatingFlag).toInt();
    if (event->type() == QEvent::Show && hints != 0 && window->handle()) {
        if (xcb_connection_t* connection = xcb::qtConnection())
            writeFloatingProperties(connection, static_cast<xcb_window_t>(window->winId()), hints);
    } else if (event->type() == QEvent::Expose && window->isExposed() && window->property(activationFlag).toBool()) {
        sendActivation(window);
    }
    return false;
}

std::optional<std::uint32_t> X11Windows::serverTime() {
    const std::unique_ptr<xcb::Connection> connection = xcb::Connection::open();
    if (!connection) return std::nullopt;
    xcb_connection_t* c = connection->get();
    // The window is never mapped; it exists only to have a property changed and to receive the
    // notice of it.
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection->root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // An empty append changes nothing but still notifies, stamped with the server's time.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
    std::optional<std::uint32_t> time;
    const xcb::Deadline deadline = xcb::deadlineFromNow();
    while (!time && !connection->hasError() && std::chrono::steady_clock::now() < deadline) {
        // The queue is emptied before sleeping: an event xcb has already read from the socket
        // would not wake poll().
        xcb::Reply<xcb_generic_event_t> event(xcb_poll_for_event(c));
        if (!event) {
            pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
            // At most 100 ms at a time, so the deadline and the connection's error state are
            // looked at even when nothing arrives.
            poll(&descriptor, 1, 100);
            continue;
        }
        // Anything else that arrives is dropped and the loop goes on.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            time = reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
    }
    xcb_destroy_window(c, window);
    xcb_flush(c);
    return time;
}

} // namespace zentrope::platform
