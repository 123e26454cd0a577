/*
 * Moves the pointer, clicks, scrolls, presses paste chords and activates other applications on an
 * X server. The methods that talk to the server directly take the mutex, fetch the shared
 * connection, queue their requests and, when they change something, end in a round trip that
 * confirms the server handled them. A failed round trip drops the connection, and the next call
 * opens a new one. Paste keys are found in the server's keyboard map at each call. Window lookups
 * by process go to the window list, outside the mutex.
 */
#include "X11Input.h"

#include "WindowList.h"
#include "XcbConnection.h"

#include <xcb/xtest.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace zentrope::platform {

namespace {

constexpr xcb_button_t wheelUp = 4;
constexpr xcb_button_t wheelDown = 5;
// The sender of an activation request: 2 stands for the user's own action (a pager, a task
// bar), which window managers honour without focus-stealing checks.
constexpr std::uint32_t userActionSource = 2;

// Gives the request its own deadline and drops the outcome, so callers only learn whether a reply
// came.
template <typename R, typename Cookie>
xcb::Reply<R> await(xcb_connection_t* connection, Cookie cookie) {
    xcb::WaitOutcome outcome;
    return xcb::await<R>(connection, cookie, xcb::deadlineFromNow(), outcome);
}

// Only atoms someone has named, asked for together: a property nobody ever named is on no window.
std::vector<xcb_atom_t> existingAtoms(xcb_connection_t* connection, std::initializer_list<std::string_view> names) {
    return xcb::atoms(connection, names, xcb::deadlineFromNow(), true);
}

// Reads the first 32-bit item of a property. An absent atom ends the call without a request. A
// property of another type comes back without data, which the length check turns into no value.
std::optional<std::uint32_t> cardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type) {
    if (property == XCB_ATOM_NONE) return std::nullopt;
    auto reply = await<xcb_get_property_reply_t>(connection,
                                                 xcb_get_property(connection, 0, window, property, type, 0, 1));
    // The length is in bytes, so 4 is one whole 32-bit item; reading the value below needs at
    // least that.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

// The process's frontmost ordinary window on screen.
std::optional<std::uint32_t> frontWindow(std::int64_t processID) {
    const auto windows = WindowList::shared()->windows({});
    if (!windows) return std::nullopt;
    // The first match wins, so the result is the frontmost window only as long as the list runs
    // front to back.
    for (const WindowInfo& window : *windows) {
        if (window.isOnScreen && window.layer == 0 && WindowList::shared()->processOf(window) == processID) return window.id;
    }
    return std::nullopt;
}

// This is the lower-case v, which the keyboard map lists for the bare key. Shift is pressed as a
// modifier of its own.
constexpr std::uint32_t keysymV = 0x0076;
constexpr std::uint32_t keysymInsert = 0xff63;
constexpr std::uint32_t keysymControlL = 0xffe3;
constexpr std::uint32_t keysymShiftL = 0xffe1;

// The key and the modifiers held for it, outermost first.
std::pair<std::uint32_t, std::vector<std::uint32_t>> chord(PasteKey key) {
    switch (key) {
    case PasteKey::controlShiftV: return {keysymV, {keysymControlL, keysymShiftL}};
    case PasteKey::shiftInsert: return {keysymInsert, {keysymShiftL}};
    // The plain Ctrl+V chord shares the return below the switch, which leaves no path without a
    // result.
    case PasteKey::controlV: break;
    }
    return {keysymV, {keysymControlL}};
}

// The first key code that produces the keysym in the server's keyboard map.
std::optional<xcb_keycode_t> keycode(xcb_connection_t* connection, std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto reply = await<xcb_get_keyboard_mapping_reply_t>(
        connection, xcb_get_keyboard_mapping(connection, xcb_keycode_t(first), std::uint8_t(count)));
    if (!reply || reply->keysyms_per_keycode == 0) return std::nullopt;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(reply.get());
    // The map is one flat array with the same number of keysyms for each key code. With first key
    // code 8 and 7 keysyms per key code, index 331 belongs to 8 + 331 / 7 = 55.
    for (int i = 0; i < length; ++i)
        if (keysyms[i] == keysym) return xcb_keycode_t(first + i / reply->keysyms_per_keycode);
    return std::nullopt;
}

// The extension data belongs to the connection's cache and must not be freed here.
bool hasXTest(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_test_id);
    return extension && extension->present;
}

} // namespace

// Both are defined here because the header only declares the connection class, and destroying the
// unique_ptr needs its full definition.
X11Input::X11Input() = default;
X11Input::~X11Input() = default;

// The caller must hold the mutex, and must not keep the pointer past a failed settle, which
// destroys the connection.
xcb::Connection* X11Input::connection() {
    if (!connection_ || connection_->hasError()) connection_ = xcb::Connection::open();
    return connection_.get();
}

// The caller must hold the mutex and have a connection. Anything but a reply before the deadline
// resets it, so that the next call starts with a new one.
bool X11Input::settle() {
    if (xcb::sync(connection_->get(), xcb::deadlineFromNow()) == xcb::WaitOutcome::reply) return true;
    connection_.reset();
    return false;
}

std::optional<QPoint> X11Input::pointerLocation() {
    std::lock_guard lock(mutex_);
    xcb::Connection* x = connection();
    if (!x) return std::nullopt;
    auto reply = await<xcb_query_pointer_reply_t>(x->get(), xcb_query_pointer(x->get(), x->root()));
    if (!reply) return std::nullopt;
    return QPoint(reply->root_x, reply->root_y);
}

bool X11Input::warpPointer(QPoint location) {
    std::lock_guard lock(mutex_);
    xcb::Connection* x = connection();
    if (!x) return false;
    // With no source window the move is unconditional, and with the root as destination the
    // coordinates are absolute.
    xcb_warp_pointer(x->get(), XCB_NONE, x->root(), 0, 0, 0, 0, std::int16_t(location.x()), std::int16_t(location.y()));
    return settle();
}

bool X11Input::postPointerMotion(QPoint location) {
    std::lock_guard lock(mutex_);
    xcb::Connection* x = connection();
    if (!x) return false;
    // Detail 0 marks the coordinates as absolute; 1 would make them an offset from the current
    // position.
    xcb_test_fake_input(x->get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x->root(), std::int16_t(location.x()),
                        std::int16_t(location.y()), 0);
    return settle();
}

// The sign picks the button and the magnitude the number of press and release pairs: -3 sends
// three pairs of button 5, 2 sends two of button 4. Zero sends no clicks and only checks the
// connection.
bool X11Input::postWheelClicks(int clicks) {
    std::lock_guard lock(mutex_);
    xcb::Connection* x = connection();
    if (!x) return false;
    const xcb_button_t button = clicks < 0 ? wheelDown : wheelUp;
    for (int i = 0; i < std::abs(clicks); ++i) {
        xcb_test_fake_input(x->get(), XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(x->get(), XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    return settle();
}

bool X11Input::isProcessRunning(std::int64_t processID) {
    // Zero and negative numbers would address process groups in kill, and larger ones would be cut
    // by the cast: 4294967297 would become process 1.
    if (processID <= 0 || processID > std::int64_t(INT32_MAX)) return false;
    // Signal 0 delivers nothing and only checks that the process exists. EPERM means it does exist
    // but belongs to someone this process may not signal.
    return ::kill(pid_t(processID), 0) == 0 || errno == EPERM;
}

bool X11Input::click(QPoint location) {
    std::lock_guard lock(mutex_);
    xcb::Connection* x = connection();
    if (!x) return false;
    xcb_connection_t* c = x->get();
    // The old position has to be read before the first warp. If that fails, the click still goes
    // out and the pointer stays at the clicked place.
    auto pointer = await<xcb_query_pointer_reply_t>(c, xcb_query_pointer(c, x->root()));
    const auto warp = [&](QPoint to) {
        xcb_warp_pointer(c, XCB_NONE, x->root(), 0, 0, 0, 0, std::int16_t(to.x()), std::int16_t(to.y()));
    };
    // The server handles one connection's requests in order, so the press lands at the new place
    // and the pointer returns only after the release.
    warp(location);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (pointer) warp(QPoint(pointer->root_x, pointer->root_y));
    return settle();
}

bool X11Input::canPostKeys() {
    std::lock_guard lock(mutex_);
    xcb::Connection* x = connection();
    return x && hasXTest(x->get());
}

bool X11Input::postPasteKey(PasteKey pasteKey) {
    std::lock_guard lock(mutex_);
    xcb::Connection* x = connection();
    if (!x || !hasXTest(x->get())) return false;
    xcb_connection_t* c = x->get();
    const auto [keysym, modifierKeysyms] = chord(pasteKey);
    const std::optional<xcb_keycode_t> key = keycode(c, keysym);
    std::vector<std::optional<xcb_keycode_t>> modifiers;
    for (const std::uint32_t modifier : modifierKeysyms) modifiers.push_back(keycode(c, modifier));
    // Codes missing from the keyboard map are skipped, because the releases below run whether or
    // not the chord was pressed.
    const auto post = [c](std::uint8_t type, const std::optional<xcb_keycode_t>& code) {
        if (code) xcb_test_fake_input(c, type, *code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    // Without the key there is nothing to paste with; without every modifier the key alone would
    // type a letter or insert something else.
    const bool pressed = key && std::all_of(modifiers.begin(), modifiers.end(), [](const auto& m) { return m.has_value(); });
    if (pressed) {
        for (const auto& modifier : modifiers) post(XCB_KEY_PRESS, modifier);
        post(XCB_KEY_PRESS, key);
    }
    // Releases mirror the presses. For Ctrl+Shift+V the whole order is Ctrl, Shift and V down,
    // then V, Shift and Ctrl up.
    post(XCB_KEY_RELEASE, key);
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) post(XCB_KEY_RELEASE, *modifier);
    // The round trip comes first so that it also runs when nothing was pressed.
    return settle() && pressed;
}

// Compares the process with the owner of the window named active on the root window. The window's
// own process property decides when it is there; otherwise the window list is asked for the
// client's process.
bool X11Input::isApplicationActive(std::int64_t processID) {
    std::optional<std::uint32_t> active;
    std::optional<std::uint32_t> owner;
    {
        // The lock covers only the property reads and is released before the window list is asked.
        std::lock_guard lock(mutex_);
        xcb::Connection* x = connection();
        if (!x) return false;
        xcb_connection_t* c = x->get();
        const std::vector<xcb_atom_t> atoms = existingAtoms(c, {"_NET_ACTIVE_WINDOW", "_NET_WM_PID"});
        active = cardinal(c, x->root(), atoms[0], XCB_ATOM_WINDOW);
        // A manager may set the property to no window at all, in which case no application counts
        // as active.
        if (!active || *active == XCB_NONE) return false;
        owner = cardinal(c, *active, atoms[1], XCB_ATOM_CARDINAL);
    }
    if (owner) return std::int64_t(*owner) == processID;
    return WindowList::shared()->clientProcessID(*active) == processID;
}

bool X11Input::activateApplication(std::int64_t processID) {
    // The window list is asked before the lock is taken, as in the activity check.
    const auto window = frontWindow(processID);
    std::lock_guard lock(mutex_);
    xcb::Connection* x = connection();
    if (!window || !x) return false;
    xcb_connection_t* c = x->get();
    const std::vector<xcb_atom_t> atoms = existingAtoms(c, {"_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW"});
    // A window manager following the EWMH standard keeps this property on the root window, so its
    // absence selects the direct way.
    const bool managed = cardinal(c, x->root(), atoms[0], XCB_ATOM_WINDOW).has_value();
    if (!managed) {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, *window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, *window, XCB_CURRENT_TIME);
        return settle();
    }
    xcb::sendToManager(c, x->root(), *window, atoms[1], {userActionSource, XCB_CURRENT_TIME});
    return settle();
}

} // namespace zentrope::platform
