/*
 * Translates keys and modifiers between X and macOS numbering through one constant table. Key
 * codes are looked up in either direction by a linear search, and a Qt key event becomes a macOS
 * key code with its modifier flags. Nothing is stored between calls, so the functions can run on
 * any thread.
 */
#include "MacKeys.h"

#include <QKeyEvent>

#include <array>
#include <utility>

namespace zentrope::platform::MacKeys {

namespace {

// No number occurs twice in either column of the table, so translating there and back gives the
// same key. A new entry must keep that, since the searches stop at the first match.
struct KeyPlace {
    std::uint32_t x;   // X keycode (evdev)
    std::uint32_t mac; // macOS virtual key code
};

// Every key of the US ANSI layout that has a macOS key code, plus the ISO key beside left Shift.
constexpr std::array places{
    // Letters
    KeyPlace{38, 0}, KeyPlace{39, 1}, KeyPlace{40, 2}, KeyPlace{41, 3}, KeyPlace{43, 4}, KeyPlace{42, 5},
    KeyPlace{52, 6}, KeyPlace{53, 7}, KeyPlace{54, 8}, KeyPlace{55, 9}, KeyPlace{56, 11}, KeyPlace{24, 12},
    KeyPlace{25, 13}, KeyPlace{26, 14}, KeyPlace{27, 15}, KeyPlace{29, 16}, KeyPlace{28, 17}, KeyPlace{32, 31},
    KeyPlace{30, 32}, KeyPlace{31, 34}, KeyPlace{33, 35}, KeyPlace{46, 37}, KeyPlace{44, 38}, KeyPlace{45, 40},
    KeyPlace{57, 45}, KeyPlace{58, 46},
    // Digit row
    KeyPlace{10, 18}, KeyPlace{11, 19}, KeyPlace{12, 20}, KeyPlace{13, 21}, KeyPlace{15, 22}, KeyPlace{14, 23},
    KeyPlace{18, 25}, KeyPlace{16, 26}, KeyPlace{17, 28}, KeyPlace{19, 29}, KeyPlace{20, 27}, KeyPlace{21, 24},
    KeyPlace{49, 50},
    // Punctuation
    KeyPlace{35, 30}, KeyPlace{34, 33}, KeyPlace{48, 39}, KeyPlace{47, 41}, KeyPlace{51, 42}, KeyPlace{59, 43},
    KeyPlace{61, 44}, KeyPlace{60, 47}, KeyPlace{94, 10},
    // Whitespace and editing
    KeyPlace{36, 36}, KeyPlace{23, 48}, KeyPlace{65, 49}, KeyPlace{22, 51}, KeyPlace{9, 53}, KeyPlace{119, 117},
    KeyPlace{118, 114},
    // Navigation
    KeyPlace{110, 115}, KeyPlace{115, 119}, KeyPlace{112, 116}, KeyPlace{117, 121}, KeyPlace{113, 123},
    KeyPlace{114, 124}, KeyPlace{116, 125}, KeyPlace{111, 126},
    // Function keys
    KeyPlace{67, 122}, KeyPlace{68, 120}, KeyPlace{69, 99}, KeyPlace{70, 118}, KeyPlace{71, 96}, KeyPlace{72, 97},
    KeyPlace{73, 98}, KeyPlace{74, 100}, KeyPlace{75, 101}, KeyPlace{76, 109}, KeyPlace{95, 103}, KeyPlace{96, 111},
    KeyPlace{191, 105}, KeyPlace{192, 107}, KeyPlace{193, 113}, KeyPlace{194, 106}, KeyPlace{195, 64},
    KeyPlace{196, 79}, KeyPlace{197, 80}, KeyPlace{198, 90},
    // Keypad
    KeyPlace{91, 65}, KeyPlace{63, 67}, KeyPlace{86, 69}, KeyPlace{106, 75}, KeyPlace{104, 76}, KeyPlace{82, 78},
    KeyPlace{125, 81}, KeyPlace{90, 82}, KeyPlace{87, 83}, KeyPlace{88, 84}, KeyPlace{89, 85}, KeyPlace{83, 86},
    KeyPlace{84, 87}, KeyPlace{85, 88}, KeyPlace{79, 89}, KeyPlace{80, 91}, KeyPlace{81, 92},
};

} // namespace

// Gives nothing for keys outside the table, such as Shift and Ctrl themselves. Key code 0 is a
// real result, the A key, so callers must test the optional and not the number.
std::optional<std::uint32_t> macKeyCode(std::uint32_t xKeycode)
{
    for (const KeyPlace& place : places) {
        if (place.x == xKeycode) return place.mac;
    }
    return std::nullopt;
}

// The same search the other way: 9 gives 55, the V key.
std::optional<std::uint32_t> xKeycode(std::uint32_t macKeyCode)
{
    for (const KeyPlace& place : places) {
        if (place.mac == macKeyCode) return place.x;
    }
    return std::nullopt;
}

// Maps modifiers by role: Ctrl becomes command, Alt option and Meta control, so Ctrl+Shift gives
// command and shift.
std::uint64_t modifierFlags(Qt::KeyboardModifiers modifiers, std::uint32_t xState)
{
    std::uint64_t flags = 0;
    if (modifiers & Qt::ControlModifier) flags |= command;
    if (modifiers & Qt::AltModifier) flags |= option;
    if (modifiers & Qt::MetaModifier) flags |= control;
    if (modifiers & Qt::ShiftModifier) flags |= shift;
    // Qt's modifiers do not include Caps Lock, so it is read from the native X state.
    if (xState & xLockMask) flags |= capsLock;
    return flags;
}

std::optional<KeyPress> keyPress(const QKeyEvent& event)
{
    // On X11 the native scan code is the X keycode. Ctrl+V arrives as 55 and becomes key code 9
    // with the command flag.
    const auto keyCode = macKeyCode(event.nativeScanCode());
    if (!keyCode) return std::nullopt;
    return KeyPress{*keyCode, modifierFlags(event.modifiers(), event.nativeModifiers())};
}

} // namespace zentrope::platform::MacKeys
