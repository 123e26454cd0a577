#pragma once

#include <QKeyEvent>

#include <cstdint>
#include <optional>

namespace zentrope {

// The panel's Ctrl-key commands.
enum class HandoffBoardShortcut { close, copy, save, exportGuide };

namespace HandoffBoardShortcuts {

// A shortcut only for Ctrl exactly (no Shift, Alt, Super or Caps Lock) with W, C, S or E.
std::optional<HandoffBoardShortcut> shortcut(const QKeyEvent& event);
// The same from the key and its modifiers as AppKit flags.
std::optional<HandoffBoardShortcut> shortcut(int key, std::uint64_t modifierFlags);

// Escape with no modifier flag at all (Caps Lock counts).
bool isPlainEscape(const QKeyEvent& event);

} // namespace HandoffBoardShortcuts

} // namespace zentrope
