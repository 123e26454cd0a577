#include "FoldedSearch.h"

#include <gtest/gtest.h>

#include <QString>

using namespace Qt::StringLiterals;

using namespace zentrope::platform;

TEST(FoldedSearch, IgnoresCaseAndDiacritics)
{
    struct Case {
        QString text;
        QString query;
        std::vector<Utf16Range> expected;
    };
    const Case cases[] = {
        {u"Mon Café, CAFE"_s, u"cafe"_s, {{4, 4}, {10, 4}}},
        {u"re\u0301sume\u0301"_s, u"RÉSUMÉ"_s, {{0, 8}}},   // decomposed accents in the text
        {u"aaaa"_s, u"aa"_s, {{0, 2}, {2, 2}}},              // never overlapping
        {u"Straße"_s, u"STRASSE"_s, {{0, 6}}},
        {u"abc"_s, u""_s, {}},
        {u"abc"_s, u"\u0301"_s, {}},                         // folds to nothing
        {u"ae\u0301"_s, u"a"_s, {{0, 1}}},
        {u"e\u0301x"_s, u"ex"_s, {{0, 3}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foldedMatches(c.text, c.query), c.expected) << c.text.toStdString() << " / " << c.query.toStdString();
}

TEST(FoldedSearch, MatchesStartAndEndOnCharacterBoundaries)
{
    // "e" must not match inside a flag or split "e + accent" from the letter before it.
    EXPECT_EQ(foldedMatches(u"\U0001F1E9\U0001F1EA", u"\U0001F1E9"), std::vector<Utf16Range>{});
    EXPECT_EQ(foldedFind(u"xe\u0301 e", u"e", 2), (Utf16Range{4, 1}));
}
