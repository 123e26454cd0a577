#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace zentrope::platform {

// The characters the user's keyboard layout prints, for showing shortcuts the way the keys are
// labelled. Keys are named by macOS virtual key code (the stored form of shortcuts).
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;

    // What the key prints without modifiers in the current layout when that layout types
    // ASCII letters, else in the first layout that does; none for a key without a character,
    // a dead key or when no layout is known.
    virtual std::optional<QString> character(std::uint32_t macKeyCode) const = 0;

    // The desktop's layout (xkbcommon over X11) unless another was set.
    static KeyboardLayout& current();
    static void setCurrent(std::shared_ptr<KeyboardLayout> layout);
};

} // namespace zentrope::platform
