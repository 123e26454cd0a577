/*
 * Finds the character a key prints by translating its macOS key code to an X keycode and looking
 * that up in the server's keymap. Each question opens a connection, compiles the keymap, reads the
 * keyboard state and picks a layout that types ASCII letters. A failure at any step gives no
 * character. The static methods work on a given keymap alone and need no server.
 */
#include "XkbKeyboardLayout.h"

#include "MacKeys.h"
#include "XcbConnection.h"

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace zentrope::platform {

namespace {

// The evdev keycode of the key in the place of A on a US ANSI keyboard.
constexpr std::uint32_t xKeycodeOfA = 38;

// The deleters let unique_ptr drop the references xkbcommon hands out, on early returns too.
struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct StateDeleter {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};

// The layout shortcuts are shown in: the active one when it types ASCII, else the first that does.
std::optional<xkb_layout_index_t> asciiLayout(xkb_keymap* keymap, xkb_state* state) {
    // The effective layout is the one in force after locked, latched and held layout switches are
    // combined.
    const xkb_layout_index_t active = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
    if (XkbKeyboardLayout::isASCIICapable(keymap, active)) return active;
    const xkb_layout_index_t count = xkb_keymap_num_layouts(keymap);
    for (xkb_layout_index_t layout = 0; layout < count; ++layout) {
        if (XkbKeyboardLayout::isASCIICapable(keymap, layout)) return layout;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> XkbKeyboardLayout::character(xkb_keymap* keymap, std::uint32_t layout, std::uint32_t xKeycode) {
    const xkb_keysym_t* symbols = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, xKeycode, layout, 0, &symbols);
    // No symbol means the key prints nothing at this level; several at once have no single
    // character to show.
    if (count != 1) return std::nullopt;
    // Dead keys map to no character, which keeps them out as the shortcut display wants.
    const std::uint32_t scalar = xkb_keysym_to_utf32(symbols[0]);
    if (scalar == 0) return std::nullopt;
    const char32_t text[] = {scalar};
    return QString::fromUcs4(text, 1);
}

bool XkbKeyboardLayout::isASCIICapable(xkb_keymap* keymap, std::uint32_t layout) {
    const auto letter = character(keymap, layout, xKeycodeOfA);
    // A French layout prints q in this place and passes; a Russian one prints a Cyrillic letter,
    // U+0444, which is not below 0x80.
    return letter && letter->size() == 1 && letter->at(0).unicode() < 0x80 && letter->at(0).isLetter();
}

std::optional<QString> XkbKeyboardLayout::character(std::uint32_t macKeyCode) const {
    const auto xKeycode = MacKeys::xKeycode(macKeyCode);
    if (!xKeycode) return std::nullopt;

    std::lock_guard lock(mutex_);
    const auto connection = xcb::Connection::open();
    if (!connection) return std::nullopt;
    // The extension has to be set up on this connection before the keyboard device can be asked
    // for.
    if (!xkb_x11_setup_xkb_extension(connection->get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
        return std::nullopt;
    }
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection->get());
    if (device < 0) return std::nullopt;
    const std::unique_ptr<xkb_context, ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context) return std::nullopt;
    const std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
        xkb_x11_keymap_new_from_device(context.get(), connection->get(), device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return std::nullopt;
    const std::unique_ptr<xkb_state, StateDeleter> state(
        xkb_x11_state_new_from_device(keymap.get(), connection->get(), device));
    if (!state) return std::nullopt;

    const auto layout = asciiLayout(keymap.get(), state.get());
    if (!layout) return std::nullopt;
    // The key is looked up in the chosen layout, which may differ from the active one.
    return character(keymap.get(), *layout, *xKeycode);
}

} // namespace zentrope::platform
