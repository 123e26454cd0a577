#include "FoundLinkActions.h"

#include "Clipboard.h"
#include "PreviewToast.h"
#include "Workspace.h"
#include "ZentropeLocalisation.h"

#include <QStringList>

namespace zentrope::FoundLinkActions {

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
    if (text.isEmpty()) return;
    platform::Clipboard& clipboard = platform::Clipboard::general();
    clipboard.clearContents();
    clipboard.writeText(text);
    PreviewToast::show(links.size() == 1 ? L(QStringLiteral("Link copied")) : L(QStringLiteral("Links copied")), 1.1);
}

} // namespace zentrope::FoundLinkActions
