/*
 * Holds the fixed facts about each preferences pane: its place in the order, its raw name, its
 * translated title and its symbol. The window controller walks allCases() to build its tabs and
 * asks the other functions for what each tab shows. The switches have no default branch, so a
 * compiler can warn when a new pane is left out.
 */
#include "PreferencesPane.h"

#include "ZentropeLocalisation.h"

#include <array>

namespace zentrope {

namespace {

// A pane missing from this list gets no tab, even if the switches below know it.
constexpr std::array panes{PreferencesPane::general, PreferencesPane::hotkeys,   PreferencesPane::workflows,
                           PreferencesPane::redaction, PreferencesPane::analytics, PreferencesPane::advanced};

} // namespace

template <>
std::span<const PreferencesPane> allCases<PreferencesPane>() {
    // The array lives as long as the program, so the span stays valid for callers.
    return panes;
}

// Unlike the titles these are not translated. Changing one means that a value kept under the old
// spelling no longer matches.
QString rawValue(PreferencesPane pane) {
    switch (pane) {
    case PreferencesPane::general: return QStringLiteral("general");
    case PreferencesPane::hotkeys: return QStringLiteral("hotkeys");
    case PreferencesPane::workflows: return QStringLiteral("workflows");
    case PreferencesPane::redaction: return QStringLiteral("redaction");
    case PreferencesPane::analytics: return QStringLiteral("analytics");
    case PreferencesPane::advanced: return QStringLiteral("advanced");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

template <>
std::optional<PreferencesPane> fromRawValue<PreferencesPane>(const QString& raw) {
    return caseWithRawValue<PreferencesPane>(raw);
}

// Translated at each call rather than kept in a table.
QString title(PreferencesPane pane) {
    switch (pane) {
    case PreferencesPane::general: return L(QStringLiteral("General"));
    case PreferencesPane::hotkeys: return L(QStringLiteral("Hotkeys"));
    case PreferencesPane::workflows: return L(QStringLiteral("Workflows"));
    case PreferencesPane::redaction: return L(QStringLiteral("Redaction"));
    case PreferencesPane::analytics: return L(QStringLiteral("Analytics"));
    case PreferencesPane::advanced: return L(QStringLiteral("Advanced"));
    }
    return {};
}

QString symbolName(PreferencesPane pane) {
    switch (pane) {
    case PreferencesPane::general: return QStringLiteral("gearshape");
    case PreferencesPane::hotkeys: return QStringLiteral("keyboard");
    case PreferencesPane::workflows: return QStringLiteral("bolt");
    case PreferencesPane::redaction: return QStringLiteral("eye.slash");
    case PreferencesPane::analytics: return QStringLiteral("chart.bar");
    case PreferencesPane::advanced: return QStringLiteral("slider.horizontal.3");
    }
    return {};
}

// For such a pane the window's height comes from the screen limit, not from the content.
bool keepsMaximumHeight(PreferencesPane pane) {
    return pane == PreferencesPane::workflows;
}

} // namespace zentrope
