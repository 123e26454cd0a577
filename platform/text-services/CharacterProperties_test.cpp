/*
 * Checks the character properties against digits and spaces from several scripts, then trimming
 * and splitting on mixed line breaks. Whole-number cases run from a table in which an empty
 * optional means that no value is expected.
 */
#include "CharacterProperties.h"

#include <gtest/gtest.h>

#include <QString>

using namespace Qt::StringLiterals;

using namespace zentrope::platform;

TEST(CharacterProperties, WholeNumberValues)
{
    struct Case {
        QString character;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {u"7"_s, 7},          {u"\uFF17"_s, 7},  // full-width seven
        {u"\u0667"_s, 7},     // Arabic-Indic seven
        {u"\u216B"_s, 12},    // Roman numeral twelve
        {u"\u00BD"_s, {}},    // one half
        {u"a"_s, {}},         {u""_s, {}},
        {u"7\u20E3"_s, {}},   // keycap: more than one code point
    };
    for (const auto& c : cases)
        EXPECT_EQ(wholeNumberValue(c.character), c.value) << c.character.toStdString();
}

TEST(CharacterProperties, NumbersAndWhiteSpace)
{
    // One half counts as a number here although wholeNumberValue refuses it.
    EXPECT_TRUE(isNumber(u"\u00BD"));
    EXPECT_TRUE(isNumber(u"\uFF13"));
    EXPECT_FALSE(isNumber(u"x"));
    EXPECT_TRUE(isWhitespace(u"\u00A0"));
    // A carriage return with line feed is one user-perceived character, judged by its first code
    // point.
    EXPECT_TRUE(isWhitespace(u"\r\n"));
    EXPECT_FALSE(isWhitespace(u"-"));
    EXPECT_EQ(trimmedWhitespaceAndNewlines(u"\t \u2028 a b\u00A0\n"), u"a b"_s);
    // Trimming can use up the whole text.
    EXPECT_EQ(trimmedWhitespaceAndNewlines(u" \r\n "), QString());
    EXPECT_EQ(splitAtNewlines(u"a\r\nb\u2029c"), (QStringList{"a", "", "b", "c"}));
}
