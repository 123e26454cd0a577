#pragma once

#include "Geometry.h"

#include <QString>
#include <QUrl>

#include <vector>

namespace zentrope {

// A web address or e-mail address found in an image, as text or in a QR code, with where
// it shows (image pixels, origin at the bottom left).
struct FoundLink {
    enum class Kind { web, email };

    Kind kind = Kind::web;
    // For an e-mail address a "mailto:" URL.
    QUrl url;
    // Where the link's text lies.
    std::vector<Rect> rects;
    // Where the QR code that carries the link lies.
    std::vector<Rect> codeRects;

    // The URL's text; an e-mail link without its "mailto:".
    QString address() const;
    // For compact display: a web address without "https://" or "http://", a leading "www."
    // and one trailing "/".
    QString shortAddress() const;

    friend bool operator==(const FoundLink&, const FoundLink&) = default;
};

// The URL's text as the readers compare and show it (percent-encoded where it must be).
QString absoluteString(const QUrl& url);

} // namespace zentrope
