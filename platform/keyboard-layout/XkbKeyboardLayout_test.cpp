#include "XkbKeyboardLayout.h"

#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

#include <memory>

namespace zentrope::platform {
namespace {

struct Keymap {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                        &xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, &xkb_keymap_unref};

    explicit Keymap(const char* layouts) {
        const xkb_rule_names names{"evdev", "pc105", layouts, "", ""};
        keymap.reset(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
};

// Keymaps compiled from the system's layout data, so these run without a display.
TEST(XkbKeyboardLayout, CharactersFollowTheLayoutAndASCIIRule) {
    Keymap maps("fr,ru,us");
    ASSERT_TRUE(maps.keymap);
    xkb_keymap* keymap = maps.keymap.get();
    // The key at the place of Q types "a" on AZERTY; the key of 1 types "&".
    EXPECT_EQ(XkbKeyboardLayout::character(keymap, 0, 24), QStringLiteral("a"));
    EXPECT_EQ(XkbKeyboardLayout::character(keymap, 0, 10), QStringLiteral("&"));
    EXPECT_TRUE(XkbKeyboardLayout::isASCIICapable(keymap, 0));
    EXPECT_FALSE(XkbKeyboardLayout::isASCIICapable(keymap, 1));
    EXPECT_TRUE(XkbKeyboardLayout::isASCIICapable(keymap, 2));
    // The French key left of Return is a dead circumflex: no character.
    EXPECT_EQ(XkbKeyboardLayout::character(keymap, 0, 34), std::nullopt);
}

} // namespace
} // namespace zentrope::platform
