/*
 * Gives each redaction style its raw text and its localised title, and finds the style for a raw
 * text by comparing it with rawValue() of each listed case, so the two directions cannot disagree.
 */
#include "RedactionStyle.h"

#include "ZentropeLocalisation.h"

#include <array>

namespace zentrope {

namespace {
// A style missing from this list could not be read back from its raw text.
constexpr std::array<RedactionStyle, 2> redactionStyleCases{RedactionStyle::opaque, RedactionStyle::pixelated};
}

template <>
std::span<const RedactionStyle> allCases<RedactionStyle>()
{
    return redactionStyleCases;
}

QString rawValue(RedactionStyle style)
{
    return style == RedactionStyle::pixelated ? QStringLiteral("pixelated") : QStringLiteral("opaque");
}

template <>
std::optional<RedactionStyle> fromRawValue<RedactionStyle>(const QString& raw)
{
    return caseWithRawValue<RedactionStyle>(raw);
}

QString title(RedactionStyle style)
{
    return style == RedactionStyle::pixelated ? L(QStringLiteral("Pixelated")) : L(QStringLiteral("Opaque"));
}

} // namespace zentrope
