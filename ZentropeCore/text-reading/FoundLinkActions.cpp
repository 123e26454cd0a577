/*
 * Hands links to the desktop or the clipboard: an opening must pass the scheme check before it
 * reaches the replaceable opener, and a copy that has text ends in a toast telling how it went.
 */
#include "FoundLinkActions.h"

#include "Clipboard.h"
#include "PreviewToast.h"
#include "Workspace.h"
#include "ZentropeLocalisation.h"

#include <QStringList>

namespace zentrope::FoundLinkActions {

// Returns a reference to one static function, so assigning to the result changes the handler for
// all callers.
std::function<void(const QUrl&)>& opener() {
    static std::function<void(const QUrl&)> open = [](const QUrl& url) { platform::Workspace::shared()->openURL(url); };
    return open;
}

bool isOpenable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || scheme == u"http" || scheme == u"mailto";
}

void open(const QUrl& url) {
    if (isOpenable(url) && opener()) opener()(url);
}

void open(const FoundLink& link) { open(link.url); }

void copy(const std::vector<FoundLink>& links) {
    QStringList addresses;
    for (const FoundLink& link : links) addresses.append(link.address());
    const QString text = addresses.join(u'\n');
    // An empty list joins to an empty text: the clipboard keeps its contents and no toast shows.
    if (text.isEmpty()) return;
    const bool one = links.size() == 1;
    if (!platform::Clipboard::general().writeText(text)) {
        PreviewToast::show(one ? L(QStringLiteral("Could not copy the link")) : L(QStringLiteral("Could not copy the links")), 1.6);
        return;
    }
    PreviewToast::show(one ? L(QStringLiteral("Link copied")) : L(QStringLiteral("Links copied")), 1.1);
}

} // namespace zentrope::FoundLinkActions
