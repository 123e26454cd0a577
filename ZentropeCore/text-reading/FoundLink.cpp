/*
 * Gives the text forms of a found link: the full address, with the mail scheme removed for e-mail,
 * and a shorter one for web links.
 */
#include "FoundLink.h"

namespace zentrope {

namespace {

QString droppingPrefix(const QString& text, QLatin1StringView prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive) ? text.mid(prefix.size()) : text;
}

} // namespace

QString absoluteString(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

QString FoundLink::address() const {
    const QString text = absoluteString(url);
    return kind == Kind::email ? droppingPrefix(text, QLatin1StringView("mailto:")) : text;
}

QString FoundLink::shortAddress() const {
    if (kind == Kind::email) return address();
    QString text = absoluteString(url);
    text = droppingPrefix(text, QLatin1StringView("https://"));
    text = droppingPrefix(text, QLatin1StringView("http://"));
    text = droppingPrefix(text, QLatin1StringView("www."));
    // Only one slash is taken off.
    if (text.endsWith(u'/')) text.chop(1);
    return text;
}

} // namespace zentrope
