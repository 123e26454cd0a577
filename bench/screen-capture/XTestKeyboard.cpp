/*
 * Injects key events into the X server over a connection of its own. A caller finds codes with
 * keycode, presses modifiers with hold and ends with tapAndRelease, which releases what held_ has
 * gathered. Check isValid first, as the other methods use the connection without testing it.
 */
#include "XTestKeyboard.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>
#include <ranges>

namespace {

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

} // namespace

XTestKeyboard::XTestKeyboard() : connection_(xcb_connect(nullptr, nullptr)) {
    if (isValid()) root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XTestKeyboard::~XTestKeyboard() {
    if (connection_) xcb_disconnect(connection_);
}

bool XTestKeyboard::isValid() const { return connection_ && !xcb_connection_has_error(connection_); }

std::optional<xcb_keycode_t> XTestKeyboard::keycode(xcb_keysym_t keysym) const {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // Both ends count: codes 8 to 255 make 248 keys.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Owned<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, uint8_t(count)), nullptr),
        &std::free);
    if (!mapping) return std::nullopt;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    // Each key has perKey symbols in a row; only the first, the one without modifiers, is
    // compared.
    for (int key = 0; key < count; ++key)
        if (perKey > 0 && symbols[key * perKey] == keysym) return xcb_keycode_t(setup->min_keycode + key);
    return std::nullopt;
}

void XTestKeyboard::send(std::uint8_t type, xcb_keycode_t key) {
    xcb_test_fake_input(connection_, type, key, XCB_CURRENT_TIME, root_, 0, 0, 0);
}

void XTestKeyboard::hold(const std::vector<xcb_keycode_t>& modifiers) {
    for (const xcb_keycode_t key : modifiers) send(XCB_KEY_PRESS, key);
    held_.insert(held_.end(), modifiers.begin(), modifiers.end());
    // The reply comes only after the server has handled the presses queued before it.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void XTestKeyboard::tapAndRelease(xcb_keycode_t key) {
    send(XCB_KEY_PRESS, key);
    send(XCB_KEY_RELEASE, key);
    // Modifiers go up after the key, so the tap happens while they are down.
    for (const xcb_keycode_t modifier : held_ | std::views::reverse) send(XCB_KEY_RELEASE, modifier);
    held_.clear();
    xcb_flush(connection_);
}
