/*
 * Builds a window's display label from its non-empty names and finds the window under a point by a
 * linear scan, so list order alone decides between overlapping windows.
 */
#include "WindowSelection.h"

#include "ZentropeLocalisation.h"

#include <QStringList>

namespace zentrope {

QString WindowSelection::label() const {
    QStringList parts;
    if (!applicationName.isEmpty()) parts.append(applicationName);
    if (!title.isEmpty()) parts.append(title);
    if (parts.isEmpty()) return L("Window");
    return parts.join(QStringLiteral(" \u00B7 "));
}

std::optional<WindowSelection> WindowSelection::frontmost(Point point, const std::vector<WindowSelection>& windows) {
    for (const WindowSelection& window : windows)
        if (window.frame.contains(point)) return window;
    return std::nullopt;
}

} // namespace zentrope
