/*
 * Turns a destination into what the picker and its memory need: a title, a key to remember it by
 * and a complete row. The methods ask for the agent session first and take null to mean an
 * application, which is why app() is then dereferenced without a check.
 */
#include "SendToTarget.h"

#include "SymbolImage.h"
#include "Workspace.h"
#include "ZentropeLocalisation.h"

#include <QDir>
#include <QPalette>

namespace zentrope {

// Maps integers by hand because a cast would also accept values outside the enum; 2 gives no kind
// here.
std::optional<SendToTarget::Kind> SendToTarget::kindFromRawValue(std::int64_t value) {
    if (value == 0) return Kind::agent;
    if (value == 1) return Kind::app;
    return std::nullopt;
}

QString SendToTarget::title() const {
    if (const AgentSession* session = agent()) return session->primaryTitle();
    return app()->name;
}

QString SendToTarget::memoryKey() const {
    if (const AgentSession* session = agent()) {
        // The session's own identifier wins. Without one the key is built from project path and
        // agent name, as in "agent:/work/site|x", so two such sessions with the same project and
        // agent share one memory.
        if (session->sessionIdentifier) return QStringLiteral("agent:id:") + *session->sessionIdentifier;
        return QStringLiteral("agent:") + session->projectURL.path() + QLatin1Char('|') + session->agent;
    }
    return QStringLiteral("app:") + app()->bundleIdentifier.value_or(app()->name);
}

SearchPickerItem SendToTarget::pickerItem(bool pinned, const std::function<QIcon(const QUrl&)>& iconForBundle) const {
    const auto bundleIcon = [&](const QUrl& url) {
        // An empty std::function throws when called, so it is tested first.
        return iconForBundle ? iconForBundle(url) : platform::Workspace::shared()->icon(url);
    };
    SearchPickerItem item;
    item.title = title();
    item.pinned = pinned;
    if (const AgentSession* session = agent()) {
        if (session->hostURL) item.icon = bundleIcon(*session->hostURL);
        // Reached both without a host and when the host's icon came back null.
        if (item.icon.isNull()) {
            if (const auto symbol = SymbolImage::named(QStringLiteral("terminal")))
                item.icon = QIcon(symbol->pixmap(28, QPalette().color(QPalette::Text)));
        }
        const QString path = session->projectURL.path();
        const QString home = QDir::homePath();
        // The session's own detail wins over the path. With home "/home/u", "/home/u/site" becomes
        // "~/site" and home itself "~". The slash in the test keeps "/home/u2" from turning into
        // "~2".
        item.detail = session->detail().value_or(path.startsWith(home + QLatin1Char('/')) || path == home
                                                     ? QLatin1Char('~') + path.mid(home.size())
                                                     : path);
        item.searchText = session->searchText() + QLatin1Char(' ') + L(QStringLiteral("Agent"));
        item.toolTip = path;
        item.tag = L(QStringLiteral("Agent"));
        item.category = int(Kind::agent);
        return item;
    }
    const RunningApp& application = *app();
    // The running process is asked first; the bundle, and with it the caller's icon function, only
    // serves when that gives no icon.
    item.icon = platform::Workspace::shared()->icon(std::int64_t(application.processIdentifier));
    if (item.icon.isNull() && application.bundleURL) item.icon = bundleIcon(*application.bundleURL);
    QStringList words{application.name};
    if (application.bundleIdentifier) words << *application.bundleIdentifier;
    words << L(QStringLiteral("App"));
    item.searchText = words.join(QLatin1Char(' '));
    if (application.bundleURL) item.toolTip = application.bundleURL->path();
    item.tag = L(QStringLiteral("App"));
    item.category = int(Kind::app);
    return item;
}

} // namespace zentrope
