/*
 * Checks language tags and the localized comparison against tables and single examples. The
 * expected names, likely subtags and sort orders come from ICU's locale data, so these tests need
 * that data to be present for English, German and French.
 */
#include "LanguageTag.h"
#include "LocalizedCompare.h"

#include <gtest/gtest.h>

#include <QString>

using namespace Qt::StringLiterals;

using namespace zentrope::platform;

TEST(LanguageTag, IdentifiersAndCodes)
{
    struct Case {
        QString given;
        QString identifier;
        QString minimal;
        std::optional<QString> code;
    };
    // The rows for "pt-BR" and "pt-PT" show that only the likeliest region is dropped. The last
    // two rows keep their text but have no code.
    const Case cases[] = {
        {u"en"_s, u"en"_s, u"en"_s, u"en"_s},
        {u"en-US"_s, u"en-US"_s, u"en"_s, u"en"_s},
        {u"en_US"_s, u"en-US"_s, u"en"_s, u"en"_s},
        {u"en-GB"_s, u"en-GB"_s, u"en-GB"_s, u"en"_s},
        {u"pt-BR"_s, u"pt-BR"_s, u"pt"_s, u"pt"_s},
        {u"pt-PT"_s, u"pt-PT"_s, u"pt-PT"_s, u"pt"_s},
        {u"de-Latn-DE"_s, u"de-Latn-DE"_s, u"de"_s, u"de"_s},
        {u""_s, u""_s, u""_s, std::nullopt},
        {u"und"_s, u"und"_s, u"und"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        const LanguageTag tag(c.given);
        EXPECT_EQ(tag.identifier(), c.identifier) << c.given.toStdString();
        EXPECT_EQ(tag.minimalIdentifier(), c.minimal) << c.given.toStdString();
        EXPECT_EQ(tag.languageCode(), c.code) << c.given.toStdString();
    }
}

TEST(LanguageTag, DisplayNamesFollowTheLocale)
{
    EXPECT_EQ(LanguageTag(u"en-US"_s).displayName(u"en_US"_s), u"English"_s);
    EXPECT_EQ(LanguageTag(u"en"_s).displayName(u"de_DE"_s), u"Englisch"_s);
    EXPECT_EQ(LanguageTag(u"pt-PT"_s).displayName(u"en_US"_s), u"Portuguese (Portugal)"_s);
    // "qaa" is a private-use code without a name, so ICU echoes the code and the result is none.
    EXPECT_EQ(LanguageTag(u"qaa"_s).displayName(u"en_US"_s), std::nullopt);
}

TEST(LocalizedCompare, DigitsByValueAndLettersByLocale)
{
    // Compared character by character, "File 10" would come first, because '1' is below '9'.
    EXPECT_LT(localizedStandardCompare(u"File 9"_s, u"File 10"_s, u"en_US"_s), 0);
    EXPECT_LT(localizedStandardCompare(u"Deutsch"_s, u"Englisch"_s, u"de_DE"_s), 0);
    // By code unit, U+00C4 would sort after every ASCII letter; German collation places it with A.
    EXPECT_LT(localizedStandardCompare(u"\u00C4gyptisch"_s, u"Bengalisch"_s, u"de_DE"_s), 0);
    EXPECT_EQ(localizedStandardCompare(u"Fran\u00E7ais"_s, u"Fran\u00E7ais"_s, u"fr_FR"_s), 0);
}
