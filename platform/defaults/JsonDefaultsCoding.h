#pragma once

#include <QByteArray>
#include <QVariantMap>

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

// The text of the domain (indented, ending in a line feed). Values must be normalised kinds
// (see UserDefaults) within the depth limit.
QByteArray encode(const QVariantMap& values);

} // namespace JsonDefaultsCoding

} // namespace zentrope::platform
