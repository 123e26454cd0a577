#pragma once

#include "KeyboardLayout.h"

#include <map>

namespace zentrope::platform {

// A layout set by a test: the characters it prints, by macOS key code.
class FakeKeyboardLayout final : public KeyboardLayout {
public:
    std::map<std::uint32_t, QString> characters;

    std::optional<QString> character(std::uint32_t macKeyCode) const override {
        const auto found = characters.find(macKeyCode);
        if (found == characters.end()) return std::nullopt;
        return found->second;
    }
};

} // namespace zentrope::platform
