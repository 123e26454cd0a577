#pragma once

#include "PreferencesWindowControlling.h"
#include "RawValue.h"

namespace zentrope {

// The panes of the preferences window; allCases is the toolbar's order.
using PreferencesPane = PreferencesWindowControlling::Pane;

template <>
std::span<const PreferencesPane> allCases<PreferencesPane>();
QString rawValue(PreferencesPane pane);
template <>
std::optional<PreferencesPane> fromRawValue<PreferencesPane>(const QString& raw);
QString title(PreferencesPane pane);
QString symbolName(PreferencesPane pane);
// The Workflows pane always takes the full height and scrolls inside.
bool keepsMaximumHeight(PreferencesPane pane);

} // namespace zentrope
