#include "Graphemes.h"

#include <gtest/gtest.h>

using namespace zentrope::platform;

TEST(GraphemeIndex, CountsUserPerceivedCharactersAndMapsOffsets)
{
    // "é" as e + combining accent, a flag (two surrogate pairs) and a family emoji with joiners.
    const QString text = QStringLiteral("ae\u0301\U0001F1E9\U0001F1EAz\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const GraphemeIndex index(text);
    ASSERT_EQ(index.count(), 5);
    const std::vector<qsizetype> starts{0, 1, 3, 7, 8, text.size()};
    for (qsizetype c = 0; c <= index.count(); ++c)
        EXPECT_EQ(index.utf16Offset(c), starts[size_t(c)]) << c;
    EXPECT_EQ(index.characterOffset(2), 1); // inside "é"
    EXPECT_EQ(index.characterOffset(5), 2); // inside the flag
    EXPECT_EQ(index.characterOffset(text.size()), 5);
    EXPECT_EQ(index.utf16Range(1, 3), (Utf16Range{1, 6}));
    EXPECT_EQ(index.utf16Range(4, 99), (Utf16Range{8, text.size() - 8}));
    EXPECT_EQ(graphemes(text)[2], QStringView(text).sliced(3, 4));
}

TEST(GraphemeIndex, EmptyText)
{
    const GraphemeIndex index(u"");
    EXPECT_EQ(index.count(), 0);
    EXPECT_EQ(index.utf16Offset(3), 0);
    EXPECT_EQ(graphemeCount(u"\r\n"), 1);
}
