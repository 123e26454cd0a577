#include "MacKeys.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <set>

using namespace zentrope::platform;

TEST(MacKeys, KeycodesMapBothWaysByPhysicalPlace) {
    // X keycode, macOS key code: corners of the table that are easy to get crossed.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {38, 0},   // A
        {11, 19},  // 2
        {15, 22},  // 6 (macOS numbers 5 and 6 out of order)
        {14, 23},  // 5
        {49, 50},  // grave accent
        {22, 51},  // Backspace is macOS Delete
        {119, 117}, // Delete is macOS forward delete
        {67, 122}, // F1
        {65, 49},  // Space
        {111, 126}, // Up
        {90, 82},  // keypad 0
    };
    for (const auto& [x, mac] : cases) {
        EXPECT_EQ(MacKeys::macKeyCode(x), mac) << x;
        EXPECT_EQ(MacKeys::xKeycode(mac), x) << mac;
    }
    for (std::uint32_t modifierKey : {37u, 50u, 64u, 133u, 66u}) // Ctrl, Shift, Alt, Super, Caps Lock
        EXPECT_FALSE(MacKeys::macKeyCode(modifierKey)) << modifierKey;
}

TEST(MacKeys, TableIsOneToOneAndBelow128) {
    std::set<std::uint32_t> seen;
    for (std::uint32_t x = 0; x < 256; ++x) {
        if (auto mac = MacKeys::macKeyCode(x)) {
            EXPECT_LT(*mac, 128u);
            EXPECT_TRUE(seen.insert(*mac).second) << "macOS key code " << *mac << " used twice";
            EXPECT_EQ(MacKeys::xKeycode(*mac), x);
        }
    }
}

TEST(MacKeys, DesktopModifiersBecomeAppKitBits) {
    EXPECT_EQ(MacKeys::modifierFlags(Qt::ControlModifier | Qt::AltModifier, 0), MacKeys::command | MacKeys::option);
    EXPECT_EQ(MacKeys::modifierFlags(Qt::MetaModifier | Qt::ShiftModifier, MacKeys::xLockMask),
              MacKeys::control | MacKeys::shift | MacKeys::capsLock);
    EXPECT_EQ(MacKeys::modifierFlags(Qt::KeypadModifier, 0), 0u);

    const QKeyEvent event(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier, 11,
                          Qt::Key_2, MacKeys::xControlMask | MacKeys::xMod1Mask);
    EXPECT_EQ(MacKeys::keyPress(event), (MacKeys::KeyPress{19, 0x180000}));
    const QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 37, Qt::Key_Control, 0);
    EXPECT_FALSE(MacKeys::keyPress(control));
}
