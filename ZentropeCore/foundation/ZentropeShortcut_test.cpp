/*
 * Pins down how a shortcut is built, checked, shown and stored, and which shortcut each action has
 * by default. The cases build shortcuts from raw numbers, key events or JSON and compare the
 * results with literal values, so a change to the stored form or to a default shows up here. The
 * key-event case also ties the two headers together by expecting a pressed key to equal an
 * action's default.
 */
#include "ZentropeShortcut.h"
#include "ZentropeShortcutAction.h"

#include <QKeyEvent>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zentrope;

namespace {
constexpr std::uint64_t optionCommand = ZentropeShortcut::option | ZentropeShortcut::command;
}

// Each row gives a key code and modifier flags, then the expected Carbon mask, validity and text.
// The mask is a sum of bits: Option 0x800 and Command 0x100 make 0x900. Key code 128 is refused
// even with Command held, while Caps Lock alone counts as a modifier for validity yet adds nothing
// to the text.
TEST(ZentropeShortcut, ModifierMaskValidityAndDisplayText) {
    struct Case {
        std::uint32_t keyCode;
        std::uint64_t modifiers;
        std::uint32_t carbon;
        bool valid;
        const char* display;
    };
    const Case cases[] = {
        {19, optionCommand, 0x900, true, "Ctrl+Alt+2"},
        // Shift, Control, Option, Command in any order display in one fixed order.
        {0, 0x1E0000, 0x1B00, true, "Ctrl+Alt+Shift+Super+A"},
        {0, ZentropeShortcut::capsLock, 0x400, true, "A"},
        {96, 0x800000, 0, false, "F5"}, // the Function flag alone
        {50, ZentropeShortcut::command, 0x100, true, "Ctrl+Key 50"},
        {49, ZentropeShortcut::shift, 0x200, true, "Shift+Space"},
        {42, ZentropeShortcut::control, 0x1000, true, "Super+\\"},
        {126, ZentropeShortcut::option, 0x800, true, "Alt+\u2191"},
        {10, ZentropeShortcut::command, 0x100, true, "Ctrl+Key 10"},
        {128, ZentropeShortcut::command, 0x100, false, "Ctrl+Key 128"},
    };
    for (const Case& c : cases) {
        const ZentropeShortcut shortcut(c.keyCode, c.modifiers);
        EXPECT_EQ(shortcut.carbonModifiers(), c.carbon) << c.display;
        EXPECT_EQ(shortcut.isValid(), c.valid) << c.display;
        EXPECT_EQ(shortcut.displayName(), QString::fromUtf8(c.display));
    }
}

// from() returns no shortcut for a press that would not be valid, such as key code 128 or a
// function key without a real modifier, whereas the constructor accepts both, as the table above
// shows.
TEST(ZentropeShortcut, FromKeyPress) {
    EXPECT_EQ(ZentropeShortcut::from(19, optionCommand), ZentropeShortcut(19, optionCommand));
    EXPECT_FALSE(ZentropeShortcut::from(128, ZentropeShortcut::command));
    EXPECT_FALSE(ZentropeShortcut::from(96, 0x800000));
    // Left and right Command differ only in the device-dependent low bits.
    const auto left = ZentropeShortcut::from(8, ZentropeShortcut::command | 0x8);
    const auto right = ZentropeShortcut::from(8, ZentropeShortcut::command | 0x10);
    ASSERT_TRUE(left);
    EXPECT_EQ(left, right);
    EXPECT_EQ(left->modifiers, ZentropeShortcut::command);

    // Ctrl+Alt+2 on the desktop keyboard (X keycode 11) is Option-Command-2.
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier, 11, Qt::Key_2, 0);
    EXPECT_EQ(ZentropeShortcut::from(event), defaultShortcut(ZentropeShortcutAction::area));
    // The same key without Ctrl or Alt has an empty modifier mask, so it must give no shortcut.
    const QKeyEvent unmodified(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, 11, Qt::Key_2, 0);
    EXPECT_FALSE(ZentropeShortcut::from(unmodified));
}

// The literal 1572864 is 0x180000, the Option and Command flags together. Reading is laxer than
// from(): key code 200 and the extra member "x" are accepted, and 1572873 keeps the 9 in its low
// bits.
TEST(ZentropeShortcut, JSONForm) {
    EXPECT_EQ(defaultShortcut(ZentropeShortcutAction::area).toJSON(), nlohmann::json::parse(R"({"keyCode":19,"modifiers":1572864})"));

    // Decoding keeps the modifiers exactly, low bits included.
    const auto kept = ZentropeShortcut::fromJSON(nlohmann::json::parse(R"({"keyCode":200,"modifiers":1572873,"x":1})"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->keyCode, 200u);
    EXPECT_EQ(kept->modifiers, 1572873u);

    // Both members are required, as whole numbers in range inside an object. 4294967296 is one
    // more than a 32-bit key code can hold; the largest 32-bit and 64-bit values still pass below.
    for (const char* text : {R"({"keyCode":19})", R"({"modifiers":1572864})", R"({"keyCode":-1,"modifiers":1572864})",
                             R"({"keyCode":4294967296,"modifiers":1})", R"({"keyCode":19.5,"modifiers":1})",
                             R"({"keyCode":"19","modifiers":1})", R"([19,1572864])"})
        EXPECT_FALSE(ZentropeShortcut::fromJSON(nlohmann::json::parse(text))) << text;
    EXPECT_TRUE(ZentropeShortcut::fromJSON(nlohmann::json::parse(R"({"keyCode":4294967295,"modifiers":18446744073709551615})")));
}

// The expected order and key codes are written out again here, so reordering the enum, the list or
// the table on its own fails the test.
TEST(ZentropeShortcutAction, StoredNamesAndDefaults) {
    const std::pair<ZentropeShortcutAction, std::uint32_t> defaults[] = {
        {ZentropeShortcutAction::fullDisplay, 18}, {ZentropeShortcutAction::area, 19},
        {ZentropeShortcutAction::repeatArea, 20},  {ZentropeShortcutAction::window, 21},
        {ZentropeShortcutAction::scrolling, 23},   {ZentropeShortcutAction::recording, 22},
        {ZentropeShortcutAction::showPreview, 29},
    };
    // A differing count has to stop the test, since the loop indexes both lists with the same i.
    ASSERT_EQ(allCases<ZentropeShortcutAction>().size(), std::size(defaults));
    for (std::size_t i = 0; i < std::size(defaults); ++i) {
        const auto [action, keyCode] = defaults[i];
        EXPECT_EQ(allCases<ZentropeShortcutAction>()[i], action);
        EXPECT_EQ(defaultShortcut(action), ZentropeShortcut(keyCode, 0x180000));
        EXPECT_EQ(fromRawValue<ZentropeShortcutAction>(rawValue(action)), action);
    }
    EXPECT_EQ(rawValue(ZentropeShortcutAction::showPreview), "showZentrope");
    EXPECT_FALSE(fromRawValue<ZentropeShortcutAction>("showPreview"));
    EXPECT_FALSE(fromRawValue<ZentropeShortcutAction>("Area"));
}
