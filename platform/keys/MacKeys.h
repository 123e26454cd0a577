#pragma once

#include <Qt>

#include <cstdint>
#include <optional>

class QKeyEvent;

namespace zentrope::platform {

// Stored shortcuts keep macOS virtual key codes and AppKit modifier bits, so that settings
// written anywhere read the same. This is the one place that translates between those and X11.
// X keycodes are those of the evdev keyboard model (Linux input code + 8), matched to macOS key
// codes by physical position on the US ANSI layout; the user's layout plays no part.
namespace MacKeys {

// AppKit's device-independent modifier flags.
inline constexpr std::uint64_t capsLock = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;

// X core modifier masks.
inline constexpr std::uint32_t xShiftMask = 0x1;
inline constexpr std::uint32_t xLockMask = 0x2;
inline constexpr std::uint32_t xControlMask = 0x4;
inline constexpr std::uint32_t xMod1Mask = 0x8;  // Alt
inline constexpr std::uint32_t xMod4Mask = 0x40; // Super

// The macOS key code at the physical place of an X keycode; none for keys without one
// (modifier keys among them, so that a modifier pressed alone never makes a shortcut).
std::optional<std::uint32_t> macKeyCode(std::uint32_t xKeycode);
// The X keycode at the physical place of a macOS key code.
std::optional<std::uint32_t> xKeycode(std::uint32_t macKeyCode);

// Desktop modifiers as AppKit bits: Ctrl → Command, Alt → Option, Super → Control, Shift → Shift,
// and Lock (from the X state, which Qt reports only natively) → Caps Lock.
std::uint64_t modifierFlags(Qt::KeyboardModifiers modifiers, std::uint32_t xState);

struct KeyPress {
    std::uint32_t keyCode = 0;
    std::uint64_t modifierFlags = 0;
    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// A key press as macOS key code and AppKit bits; none when the key has no macOS key code.
std::optional<KeyPress> keyPress(const QKeyEvent& event);

} // namespace MacKeys

} // namespace zentrope::platform
