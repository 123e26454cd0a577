/*
 * Keeps one policy and carries it to the taskbar hint by two routes. A window about to be shown
 * gets the hint written into its property by the event filter, while a visible window has the
 * change requested from the window manager through apply. Both routes read policy_ at that moment
 * and do nothing without an X connection or the atoms. skipsTaskbar reads the property back, so a
 * request shows there only once the window manager has acted on it.
 */
#include "X11Presence.h"

#include "XcbConnection.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace zentrope::platform {

namespace {

constexpr std::uint32_t netWmStateRemove = 0;
constexpr std::uint32_t netWmStateAdd = 1;

struct StateAtoms {
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t skipTaskbar = XCB_ATOM_NONE;
    bool valid() const { return state != XCB_ATOM_NONE && skipTaskbar != XCB_ATOM_NONE; }
};

// Qt's connection lives as long as the application, so its atoms are asked for once.
StateAtoms stateAtoms(xcb_connection_t* connection) {
    // Initialised by the first call with that call's connection; later arguments are ignored, and
    // a lookup that gave no atoms is kept as well.
    static const StateAtoms atoms = [connection] {
        const auto a = xcb::atoms(connection, {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"}, std::nullopt);
        return StateAtoms{a[0], a[1]};
    }();
    return atoms;
}

std::vector<xcb_atom_t> states(xcb_connection_t* connection, xcb_window_t window, const StateAtoms& atoms) {
    xcb::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atoms.state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    // A window without the property answers with format 0, which counts as having no states.
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes 4, so 8 bytes give two atoms.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// An unmapped window carries the state in its property, which the window manager reads when it
// maps the window (Qt keeps states it does not manage itself).
void setSkipTaskbarProperty(xcb_connection_t* connection, xcb_window_t window, bool skip) {
    const StateAtoms atoms = stateAtoms(connection);
    if (!atoms.valid()) return;
    std::vector<xcb_atom_t> values = states(connection, window, atoms);
    // The other states are kept because the whole list is written back. Erasing first avoids a
    // duplicate: a list that already holds the atom ends with it once when skip is true and
    // without it when false.
    std::erase(values, atoms.skipTaskbar);
    if (skip) values.push_back(atoms.skipTaskbar);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
    // xcb buffers requests, so without the flush this one could wait until something else is sent.
    xcb_flush(connection);
}

// A mapped window asks the window manager, which owns the property then.
void requestSkipTaskbar(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, bool skip) {
    const StateAtoms atoms = stateAtoms(connection);
    if (!atoms.valid()) return;
    const xcb_atom_t state = atoms.state;
    const xcb_atom_t skipTaskbar = atoms.skipTaskbar;

    // The last item says the request comes from a normal application.
    xcb::sendToManager(connection, root, window, state, {skip ? netWmStateAdd : netWmStateRemove, skipTaskbar, 0, 1});
    xcb_flush(connection);
}

// Popups, tooltips and other special window types are left alone by both routes.
bool isTaskbarWindow(const QWindow* window) {
    if (!window || !window->isTopLevel()) return false;
    const Qt::WindowType type = window->type();
    return type == Qt::Window || type == Qt::Dialog;
}

} // namespace

X11Presence::X11Presence() {
    // A filter on the application object sees the events of all its windows, including those
    // created later. Without an application nothing is installed, so it must exist before this
    // object does.
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

// The filter needs no removal by hand: Qt drops it when the filtering object is destroyed.
X11Presence::~X11Presence() = default;

bool X11Presence::setActivationPolicy(ActivationPolicy policy) {
    // Stored before the loop because apply reads it. Hidden windows are passed over there and get
    // the policy from their next show event.
    policy_ = policy;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) apply(window);
    }
    return true;
}

bool X11Presence::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends the show event before it maps the window.
    if (event->type() == QEvent::Show && watched->isWindowType()) {
        auto* window = static_cast<QWindow*>(watched);
        xcb_connection_t* connection = xcb::qtConnection();
        // The handle is checked because winId would otherwise create the native window as a side
        // effect.
        if (connection && isTaskbarWindow(window) && window->handle()) {
            setSkipTaskbarProperty(connection, static_cast<xcb_window_t>(window->winId()),
                                   policy_ == ActivationPolicy::accessory);
        }
    }
    // The filter only watches; returning true would swallow the event.
    return false;
}

void X11Presence::apply(QWindow* window) const {
    if (!isTaskbarWindow(window)) return;
    xcb_connection_t* connection = xcb::qtConnection();
    if (!connection) return;
    requestSkipTaskbar(connection, xcb::qtRootWindow(), static_cast<xcb_window_t>(window->winId()),
                       policy_ == ActivationPolicy::accessory);
}

bool X11Presence::skipsTaskbar(QWindow* window) {
    xcb_connection_t* connection = xcb::qtConnection();
    if (!connection || !window) return false;
    const StateAtoms atoms = stateAtoms(connection);
    if (!atoms.valid()) return false;
    const std::vector<xcb_atom_t> values = states(connection, static_cast<xcb_window_t>(window->winId()), atoms);
    return std::ranges::find(values, atoms.skipTaskbar) != values.end();
}

} // namespace zentrope::platform

