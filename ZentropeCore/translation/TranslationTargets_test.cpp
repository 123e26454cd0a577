/*
 * Checks both halves of the target choice on fixed input: the list that options() builds in an
 * English and a German locale, and the pick that selection() makes from hand-written lists. The
 * locale is passed in, so the expected names and order do not hang on the user's settings.
 */
#include "TranslationTargets.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace zentrope;
using Option = TranslationTargets::Option;

// Seven targets shrink to five options, because pt-BR folds into pt and en-US into en.
TEST(TranslationTargets, OptionsAreDistinctAndSortedByName)
{
    // The Debian pairs' targets: two English and two Portuguese sides share a minimal identifier.
    const QStringList targets{u"es"_s, u"fr"_s, u"pt"_s, u"pt-BR"_s, u"en"_s, u"en-US"_s, u"de"_s};
    EXPECT_EQ(TranslationTargets::options(targets, u"en_US"_s),
              (std::vector<Option>{{u"en"_s, u"English"_s}, {u"fr"_s, u"French"_s}, {u"de"_s, u"German"_s},
                                   {u"pt"_s, u"Portuguese"_s}, {u"es"_s, u"Spanish"_s}}));
    // The order follows the displayed name and not the identifier: de comes third as German but
    // first as Deutsch.
    EXPECT_EQ(TranslationTargets::options(targets, u"de_DE"_s),
              (std::vector<Option>{{u"de"_s, u"Deutsch"_s}, {u"en"_s, u"Englisch"_s}, {u"fr"_s, u"Franz\u00F6sisch"_s},
                                   {u"pt"_s, u"Portugiesisch"_s}, {u"es"_s, u"Spanisch"_s}}));
    // A language without a name is offered by its identifier; equal names keep their order.
    EXPECT_EQ(TranslationTargets::options({u"qaa"_s, u"en-GB"_s}, u"en_US"_s),
              (std::vector<Option>{{u"en-GB"_s, u"English (United Kingdom)"_s}, {u"qaa"_s, u"qaa"_s}}));
    EXPECT_TRUE(TranslationTargets::options({}, u"en_US"_s).empty());
}

TEST(TranslationTargets, Selection)
{
    const std::vector<Option> deEn{{u"de"_s, u"German"_s}, {u"en"_s, u"English"_s}};
    const std::vector<Option> frEs{{u"fr"_s, u"French"_s}, {u"es"_s, u"Spanish"_s}};
    // There is no plain pt here, so a preferred pt-BR must miss both direct look-ups before the
    // search by code can find pt-PT.
    const std::vector<Option> portugal{{u"es"_s, u"Spanish"_s}, {u"pt-PT"_s, u"Portuguese (Portugal)"_s}};
    struct Case {
        const char* what;
        std::optional<QString> stored;
        QStringList preferred;
        std::vector<Option> options;
        std::optional<QString> selected;
    };
    // The rows go down the fallback chain in order. In the third, de is offered too, but en wins
    // because only the first preferred language counts. In the last, even a stored en gives
    // nothing, as a stored choice has to be on offer.
    const Case cases[] = {
        {"stored wins", u"de"_s, {u"en-US"_s}, deEn, u"de"_s},
        {"stored no longer offered", u"pl"_s, {u"de-DE"_s}, deEn, u"de"_s},
        {"code of the first preferred", std::nullopt, {u"en-GB"_s, u"de"_s}, deEn, u"en"_s},
        {"first option of the code", std::nullopt, {u"pt-BR"_s}, portugal, u"pt-PT"_s},
        {"preferred not offered, no English", std::nullopt, {u"ja"_s}, frEs, u"fr"_s},
        {"no preferred, English offered", std::nullopt, {}, deEn, u"en"_s},
        {"no preferred, no English", std::nullopt, {}, frEs, u"fr"_s},
        {"no options", u"en"_s, {u"en"_s}, {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslationTargets::selection(c.stored, c.preferred, c.options), c.selected) << c.what;
}
