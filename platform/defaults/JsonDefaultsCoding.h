#pragma once

#include <QByteArray>
#include <QVariantMap>

#include <QStringList>

#include <optional>

namespace zentrope::platform {

// The text form of a user-defaults domain: one JSON object, data as {"$data": "<base64>"}.
// Stored text is outside input: reading is bounded in depth, so a hostile file cannot exhaust
// the stack, and values deeper than that are never written.
namespace JsonDefaultsCoding {

// Levels of arrays and dictionaries below the top-level object; settings need a handful.
inline constexpr int maximumDepth = 32;

// The domain in the text; none when it is not a JSON object or nests deeper than allowed.
std::optional<QVariantMap> decode(const QByteArray& text);

// What can be read of a domain whose only faults are text that is not well-formed UTF-8 (or
// holds raw control characters): every setting except those holding such text, whose names
// are listed as set aside. None when the text is not such a domain, or has no such fault.
struct PartialDomain {
    QVariantMap values;
    QStringList setAside;
};
std::optional<PartialDomain> decodeReadable(const QByteArray& text);

// The text of the domain (indented, ending in a line feed). Values must be normalised kinds
// (see UserDefaults) within the depth limit.
QByteArray encode(const QVariantMap& values);

} // namespace JsonDefaultsCoding

} // namespace zentrope::platform
