#pragma once

#include "RawValue.h"
#include "ZentropeShortcut.h"

namespace zentrope {

// The global hot-key actions, in the order of the menus and the Hotkeys pane.
enum class ZentropeShortcutAction { fullDisplay, area, repeatArea, window, scrolling, recording, showPreview };

template <>
std::span<const ZentropeShortcutAction> allCases<ZentropeShortcutAction>();
// The stored name; showPreview keeps its older name "showZentrope".
QString rawValue(ZentropeShortcutAction action);
template <>
std::optional<ZentropeShortcutAction> fromRawValue<ZentropeShortcutAction>(const QString& raw);
QString title(ZentropeShortcutAction action);
// Ctrl+Alt (Option-Command) with 1, 2, 3, 4, 5, 6 or 0.
ZentropeShortcut defaultShortcut(ZentropeShortcutAction action);

} // namespace zentrope
