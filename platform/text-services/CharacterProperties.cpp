/*
 * Classifies characters with ICU property lookups and fixed newline code points, and builds
 * trimming and line splitting on those tests. The functions taking a string view judge a character
 * by its first code point, while those taking a code point serve the unit-by-unit scans. Nothing
 * here keeps state.
 */
#include "CharacterProperties.h"

#include "IcuText.h"

#include <unicode/uchar.h>

#include <cmath>

namespace zentrope::platform {

bool isNewline(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isWhitespaceOrNewline(char32_t c)
{
    // Tab needs its own test because its general category is control, not space separator.
    return c == 0x09 || isNewline(c) || u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

bool isWhitespace(QStringView character)
{
    return !character.isEmpty() && u_hasBinaryProperty(UChar32(icutext::firstCodePoint(character)), UCHAR_WHITE_SPACE);
}

bool isNumber(QStringView character)
{
    return !character.isEmpty()
        && u_getIntPropertyValue(UChar32(icutext::firstCodePoint(character)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::optional<std::int64_t> wholeNumberValue(QStringView character)
{
    const char32_t c = icutext::firstCodePoint(character);
    // Rejects trailing code points: a keycap seven has two units, but its first code point needs
    // only one.
    if (character.isEmpty() || character.size() != (QChar::requiresSurrogates(c) ? 2 : 1))
        return std::nullopt;
    const double value = u_getNumericValue(UChar32(c));
    // ICU's "no value" marker is itself a whole number, so the truncation test alone would let it
    // through. One half gives 0.5, which truncates to 0 and is refused.
    if (value == U_NO_NUMERIC_VALUE || value != std::trunc(value))
        return std::nullopt;
    return std::int64_t(value);
}

QString trimmedWhitespaceAndNewlines(QStringView text)
{
    // Every member of the set is a single UTF-16 unit, so trimming by units is exact.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhitespaceOrNewline(text[start].unicode()))
        ++start;
    // Stopping at start keeps the length from going negative when the whole text is white space.
    while (end > start && isWhitespaceOrNewline(text[end - 1].unicode()))
        --end;
    return text.sliced(start, end - start).toString();
}

QStringList splitAtNewlines(QStringView text)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewline(text[i].unicode())) {
            pieces.append(text.sliced(start, i - start).toString());
            start = i + 1;
        }
    }
    // Added even when empty, so "a\n" gives "a" and "", and an empty text gives one empty piece.
    pieces.append(text.sliced(start).toString());
    return pieces;
}

} // namespace zentrope::platform
