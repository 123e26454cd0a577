/*
 * Formats the window list as text and picks the window that fits an application name and title.
 * Both work only on the vector passed in and keep no state. Text that comes from a window goes
 * through AgentOutsideText::oneLine before it is joined, which keeps the newline as the separator
 * between entries.
 */
#include "AgentWindowMatch.h"

#include "AgentOutsideText.h"
#include "FoldedSearch.h"

#include <QStringList>

namespace zentrope::AgentWindowMatch {

namespace {

bool foldedContains(const QString& text, const QString& query) {
    return query.isEmpty() || platform::foldedFind(text, query).has_value();
}

// Equal means that the match starts at 0 and covers the whole text.
bool foldedEquals(const QString& text, const QString& query) {
    const auto found = platform::foldedFind(text, query);
    return found && found->location == 0 && found->length == text.size();
}

} // namespace

QString listing(const std::vector<WindowSelection>& windows) {
    QStringList lines;
    for (const WindowSelection& window : windows) {
        QString line = QStringLiteral("window_id: %1 — %2")
                           .arg(window.windowID)
                           .arg(window.applicationName.isEmpty() ? QStringLiteral("Unknown app")
                                                          : AgentOutsideText::oneLine(window.applicationName));
        // The title is appended, not passed to arg(), so a "%1" inside it is not taken for a
        // placeholder.
        if (!window.title.isEmpty()) line += QStringLiteral(" — ") + AgentOutsideText::oneLine(window.title);
        line += QStringLiteral(" (%1×%2 pt)")
                    .arg(static_cast<long long>(window.frame.width()))
                    .arg(static_cast<long long>(window.frame.height()));
        lines.append(line);
    }
    return lines.join(u'\n');
}

std::optional<WindowSelection> best(const std::vector<WindowSelection>& windows, const QString& app,
                                    const std::optional<QString>& title) {
    const QString appQuery = app.trimmed();
    if (appQuery.isEmpty()) return std::nullopt;
    // A missing or blank title becomes an empty query, which foldedContains accepts for every
    // window.
    const QString titleQuery = title.value_or(QString()).trimmed();
    std::optional<WindowSelection> first;
    for (const WindowSelection& window : windows) {
        if (!foldedContains(window.applicationName, appQuery) || !foldedContains(window.title, titleQuery)) continue;
        // An exact name ends the search at once; a partial one is only remembered, since an exact
        // one may still follow.
        if (foldedEquals(window.applicationName, appQuery)) return window;
        if (!first) first = window;
    }
    return first;
}

} // namespace zentrope::AgentWindowMatch
