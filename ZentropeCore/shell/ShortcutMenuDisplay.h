#pragma once

#include "ZentropePreferencesStore.h"
#include "ZentropeShortcut.h"
#include "ZentropeShortcutAction.h"

#include <QKeySequence>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class QAction;

namespace zentrope {

// A shortcut as a menu item can show it: one character (the layout's, or a function-key or
// control character) and the modifiers Shift, Control, Option and Command.
struct ShortcutMenuKey {
    QString keyEquivalent;
    std::uint64_t modifierMask = 0;

    friend bool operator==(const ShortcutMenuKey&, const ShortcutMenuKey&) = default;
};

// Puts the global shortcuts on the status menu's capture items, in the characters of the
// user's keyboard layout. A shortcut a menu cannot show (a keypad key, Caps Lock alone) becomes
// the last line of the item's tool tip instead.
namespace ShortcutMenuDisplay {

// The character a key prints in the user's layout; none when it prints nothing.
using LayoutCharacter = std::function<std::optional<QString>(std::uint32_t keyCode)>;

// AppKit's function-key characters.
inline constexpr char16_t upArrowCharacter = 0xF700;
inline constexpr char16_t f1Character = 0xF704;

// For each action in order: its shortcut when usable and not already shown by an earlier item.
void refresh(const std::map<ZentropeShortcutAction, QAction*>& items, const ZentropePreferencesStore::Shortcuts& shortcuts,
             const LayoutCharacter& layoutCharacter = {});
void apply(const std::optional<ZentropeShortcut>& shortcut, QAction* item, const LayoutCharacter& layoutCharacter = {});
std::optional<ShortcutMenuKey> menuKey(const ZentropeShortcut& shortcut, const LayoutCharacter& layoutCharacter = {});
// The same key for a QAction; empty when Qt has no key for the character.
QKeySequence keySequence(const ShortcutMenuKey& key);
// The desktop's current keyboard layout.
std::optional<QString> currentLayoutCharacter(std::uint32_t keyCode);

} // namespace ShortcutMenuDisplay

} // namespace zentrope
