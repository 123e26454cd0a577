#pragma once

#include "RawValue.h"

namespace zentrope {

// How every redaction is drawn: an opaque black block or a pixellation of the image beneath.
enum class RedactionStyle { opaque, pixelated };

template <>
std::span<const RedactionStyle> allCases<RedactionStyle>();
QString rawValue(RedactionStyle style);
// Exactly "opaque" or "pixelated", case included.
template <>
std::optional<RedactionStyle> fromRawValue<RedactionStyle>(const QString& raw);
QString title(RedactionStyle style);

} // namespace zentrope
