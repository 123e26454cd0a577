#pragma once

#include "KeyboardLayout.h"

#include <mutex>

struct xkb_keymap;

namespace zentrope::platform {

// The X server's core keyboard read through xkbcommon-x11. The keymap and the active layout are
// read afresh on every question, so a layout switch shows at once.
class XkbKeyboardLayout final : public KeyboardLayout {
public:
    std::optional<QString> character(std::uint32_t macKeyCode) const override;

    // The first-level character of an X keycode in one layout of a keymap; none when the key
    // prints nothing there.
    static std::optional<QString> character(xkb_keymap* keymap, std::uint32_t layout, std::uint32_t xKeycode);
    // Whether the layout types ASCII letters: the key in the place of A prints one.
    static bool isASCIICapable(xkb_keymap* keymap, std::uint32_t layout);

private:
    mutable std::mutex mutex_;
};

} // namespace zentrope::platform
