#pragma once

// Unicode properties of user-perceived characters and the platform's standard character sets,
// as the readers need them: white space, line breaks, number characters and whole-number
// values of digits in any script.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace zentrope::platform {

// A code point of the standard newline set: U+000A…U+000D, U+0085, U+2028, U+2029.
bool isNewline(char32_t codePoint);
// A code point of the standard white-space-and-newline set: the newline set, tab, and the
// space separators (general category Zs).
bool isWhitespaceOrNewline(char32_t codePoint);

// A character whose first code point has the Unicode White_Space property (line breaks
// included).
bool isWhitespace(QStringView character);
// A character whose first code point has a Unicode numeric type (digits, numerals, fractions).
bool isNumber(QStringView character);
// The whole-number value of a character made of one code point with an integral numeric value
// ("7" and "７" give 7, "Ⅻ" gives 12); no value for anything else ("½", letters).
std::optional<std::int64_t> wholeNumberValue(QStringView character);

// The text without leading and trailing white space and newlines (isWhitespaceOrNewline).
QString trimmedWhitespaceAndNewlines(QStringView text);
// The text split at every newline code point, empty pieces kept.
QStringList splitAtNewlines(QStringView text);

} // namespace zentrope::platform
