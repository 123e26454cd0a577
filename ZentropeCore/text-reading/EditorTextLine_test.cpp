/*
 * Checks where runs of characters land in each of the three ways of measuring: by count inside the
 * line's box, by glyph widths inside a word and by count inside a fixed-pitch word. A last table
 * tests the rule that picks between the two ways inside words.
 */
#include "EditorTextLine.h"

#include "TextReadingTesting.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// Twelve letters over 120 pixels make 10 pixels each, starting at x 100, so the seventh letter
// begins at 160.
TEST(EditorTextLine, WithoutWordsMeasuresInsideTheLineByCount) {
    const EditorTextLine line(QStringLiteral("abcdefghijkl"), Rect(100, 50, 120, 20));
    EXPECT_EQ(line.bounds(CharacterRange{0, 3}), Rect(100, 50, 30, 20));
    EXPECT_EQ(line.bounds(CharacterRange{-2, 3}), Rect(100, 50, 30, 20)); // a negative offset counts as 0
    EXPECT_EQ(line.bounds(CharacterRange{6, 12}), Rect(160, 50, 60, 20));
    EXPECT_EQ(line.bounds(CharacterRange{4, 4}).width(), 0);
}

TEST(EditorTextLine, RunsInsideAProportionalWordFollowGlyphWidths) {
    // One word of three narrow then three wide letters over a 600-pixel box.
    const EditorTextLine line(QStringLiteral("iiiWWW"), Rect(0, 0, 600, 20), {{{0, 6}, Rect(0, 0, 600, 20)}});
    // One word is too little evidence of a fixed pitch, so the glyph widths are used.
    ASSERT_FALSE(line.isMonospaced());
    const Rect narrow = line.bounds(CharacterRange{0, 3});
    const Rect wide = line.bounds(CharacterRange{3, 6});
    EXPECT_LT(narrow.width(), wide.width() / 2);
    EXPECT_DOUBLE_EQ(narrow.minX(), 0);
    EXPECT_NEAR(wide.maxX(), 600, 1e-6);
    // Both runs measure offset 3 in the same layout, so they meet without gap or overlap.
    EXPECT_NEAR(narrow.maxX(), wide.minX(), 1e-6);
}

TEST(EditorTextLine, RunsInsideAMonospacedLineFollowCharacterCount) {
    const EditorTextLine line(QStringLiteral("iiiWWW abcdef"), Rect(0, 0, 1300, 20),
                              {{{0, 6}, Rect(0, 0, 600, 20)}, {{7, 13}, Rect(700, 0, 600, 20)}});
    ASSERT_TRUE(line.isMonospaced());
    EXPECT_EQ(line.bounds(CharacterRange{0, 3}), Rect(0, 0, 300, 20));
    // A run over two words is the union of its parts.
    EXPECT_EQ(line.bounds(CharacterRange{3, 9}), Rect(300, 0, 600, 20));
}

TEST(EditorTextLine, MonospaceNeedsTwoLongWordsOfSimilarWidth) {
    const Rect box(0, 0, 1000, 20);
    const struct {
        std::vector<EditorTextLine::Word> words;
        bool monospaced;
    } cases[] = {
        {{}, false},
        {{{{0, 4}, Rect(0, 0, 40, 20)}}, false},
        {{{{0, 4}, Rect(0, 0, 40, 20)}, {{5, 7}, Rect(50, 0, 10, 20)}}, false}, // the short word does not count
        {{{{0, 4}, Rect(0, 0, 40, 20)}, {{5, 10}, Rect(50, 0, 57.5, 20)}}, true},  // 10 vs 11.5: within 15 %
        {{{{0, 4}, Rect(0, 0, 40, 20)}, {{5, 10}, Rect(50, 0, 60, 20)}}, false},   // 10 vs 12
    };
    for (const auto& c : cases) {
        // The same text serves all cases, as only the word ranges and boxes count here.
        EXPECT_EQ(EditorTextLine(QStringLiteral("abcd efghij"), box, c.words).isMonospaced(), c.monospaced);
    }
}

} // namespace
} // namespace zentrope
