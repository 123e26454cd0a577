#pragma once

#include "WindowSelection.h"

#include <QString>

#include <optional>
#include <vector>

namespace zentrope {

// The window listing list_windows answers and the best window for an application name and
// title, compared ignoring case and accents. Pure; any thread.
namespace AgentWindowMatch {

// "window_id: 42 — Safari — Docs (1280×800 pt)", one line per window in list order; names and
// titles have their line breaks and control characters escaped.
QString listing(const std::vector<WindowSelection>& windows);
// Among the windows whose application contains the query (and whose title contains the title
// query when there is one): the first whose application is the query exactly, else the first.
std::optional<WindowSelection> best(const std::vector<WindowSelection>& windows, const QString& app,
                                    const std::optional<QString>& title);

} // namespace AgentWindowMatch

} // namespace zentrope
