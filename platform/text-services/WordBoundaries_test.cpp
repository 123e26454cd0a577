/*
 * Cuts the words out of a mixed text by the returned ranges, where the hyphen splits "e-mail" in
 * two, and expects none from separators alone.
 */
#include "WordBoundaries.h"

#include <gtest/gtest.h>

#include <QString>

using namespace zentrope::platform;

TEST(WordBoundaries, WordsWithoutSpacesAndPunctuation)
{
    const QString text = QStringLiteral("my e-mail, café 42!");
    std::vector<QString> words;
    for (const auto& range : wordRanges(text))
        words.push_back(text.mid(range.location, range.length));
    EXPECT_EQ(words, (std::vector<QString>{"my", "e", "mail", "café", "42"}));
    EXPECT_TRUE(wordRanges(u"  ,; ").empty());
}
