/*
 * Describes the hot-key actions through one constant table of stored name, title and default key
 * code. rawValue(), title() and defaultShortcut() read it through info(), which uses the enum
 * value as an index, while allCases() hands out a separate list.
 */
#include "ZentropeShortcutAction.h"

#include "ZentropeLocalisation.h"

#include <array>

namespace zentrope {

namespace {

struct ActionInfo {
    ZentropeShortcutAction action;
    const char* rawValue;
    const char* title;
    std::uint32_t defaultKeyCode;
};

// Rows must stand in the enum's order, because info() picks a row by position and does not look at
// its action field: area has the value 1 and so gets the second row.
constexpr std::array<ActionInfo, 7> actions{{
    {ZentropeShortcutAction::fullDisplay, "fullDisplay", "Capture Full Display", 18},
    {ZentropeShortcutAction::area, "area", "Capture Area", 19},
    {ZentropeShortcutAction::repeatArea, "repeatArea", "Repeat Area", 20},
    {ZentropeShortcutAction::window, "window", "Capture Window", 21},
    {ZentropeShortcutAction::scrolling, "scrolling", "Capture Scrolling Content", 23},
    {ZentropeShortcutAction::recording, "recording", "Record Screen", 22},
    {ZentropeShortcutAction::showPreview, "showZentrope", "Show Preview", 29},
}};

constexpr std::array<ZentropeShortcutAction, 7> allShortcutActions{
    ZentropeShortcutAction::fullDisplay, ZentropeShortcutAction::area,      ZentropeShortcutAction::repeatArea,
    ZentropeShortcutAction::window,      ZentropeShortcutAction::scrolling, ZentropeShortcutAction::recording,
    ZentropeShortcutAction::showPreview,
};

const ActionInfo& info(ZentropeShortcutAction action)
{
    return actions[static_cast<std::size_t>(action)];
}

} // namespace

template <>
std::span<const ZentropeShortcutAction> allCases<ZentropeShortcutAction>()
{
    // The span does not own its elements, so the list has to be a static array; one local to this
    // function would be gone on return.
    return allShortcutActions;
}

QString rawValue(ZentropeShortcutAction action)
{
    return QString::fromLatin1(info(action).rawValue);
}

template <>
std::optional<ZentropeShortcutAction> fromRawValue<ZentropeShortcutAction>(const QString& raw)
{
    return caseWithRawValue<ZentropeShortcutAction>(raw);
}

QString title(ZentropeShortcutAction action)
{
    return L(QString::fromLatin1(info(action).title));
}

ZentropeShortcut defaultShortcut(ZentropeShortcutAction action)
{
    return ZentropeShortcut(info(action).defaultKeyCode, ZentropeShortcut::option | ZentropeShortcut::command);
}

} // namespace zentrope
