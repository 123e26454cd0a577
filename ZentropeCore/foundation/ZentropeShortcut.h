#pragma once

#include "MacKeys.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>

class QKeyEvent;

namespace zentrope {

// One global hot key as the settings keep it: a macOS virtual key code and AppKit modifier
// flags. The desktop's keys are matched to these by physical position (MacKeys, which the
// hot-key registration also uses): Ctrl is Command, Alt is Option, Super is Control.
struct ZentropeShortcut {
    // AppKit's modifier flags.
    static constexpr std::uint64_t capsLock = platform::MacKeys::capsLock;
    static constexpr std::uint64_t shift = platform::MacKeys::shift;
    static constexpr std::uint64_t control = platform::MacKeys::control;
    static constexpr std::uint64_t option = platform::MacKeys::option;
    static constexpr std::uint64_t command = platform::MacKeys::command;
    // The device-independent flags; the low word tells left from right and is dropped.
    static constexpr std::uint64_t deviceIndependentFlagsMask = 0xFFFF0000;

    std::uint32_t keyCode = 0;
    std::uint64_t modifiers = 0;

    ZentropeShortcut() = default;
    // Keeps only the device-independent bits of the flags.
    ZentropeShortcut(std::uint32_t keyCode, std::uint64_t modifierFlags)
        : keyCode(keyCode), modifiers(modifierFlags & deviceIndependentFlagsMask) {}

    std::uint64_t modifierFlags() const { return modifiers; }
    // A key code below 128 and at least one of Command, Shift, Caps Lock, Option and Control.
    bool isValid() const { return keyCode < 128 && carbonModifiers() != 0; }
    // The modifier mask of the hot-key registration.
    std::uint32_t carbonModifiers() const;
    // "Ctrl+Alt+2": the desktop's modifier names in the order Ctrl, Alt, Shift, Super, then the
    // key's name. Caps Lock has no name.
    QString displayName() const;

    // A shortcut from a key press (macOS key code, AppKit flags); none for a key code above 127
    // or without any of the five modifiers.
    static std::optional<ZentropeShortcut> from(std::uint32_t keyCode, std::uint64_t modifierFlags);
    static std::optional<ZentropeShortcut> from(const QKeyEvent& event);

    // {"keyCode": …, "modifiers": …}. Decoding keeps the modifiers exactly as stored and fails
    // when a member is missing, not an integer or out of range.
    nlohmann::json toJSON() const;
    static std::optional<ZentropeShortcut> fromJSON(const nlohmann::json& object);

    friend bool operator==(const ZentropeShortcut&, const ZentropeShortcut&) = default;
};

} // namespace zentrope

template <>
struct std::hash<zentrope::ZentropeShortcut> {
    std::size_t operator()(const zentrope::ZentropeShortcut& shortcut) const noexcept {
        return std::hash<std::uint64_t>()(shortcut.modifiers) ^ (std::hash<std::uint32_t>()(shortcut.keyCode) << 1);
    }
};
