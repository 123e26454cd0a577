/*
 * Feeds hand-placed recognised lines to the extractor and compares the rebuilt source lines, then
 * checks the measuring helpers with bare numbers. The table tests go through two helpers, one that
 * turns columns and rows into pixel boxes and one that flattens the result into a list of strings.
 * Because the layout is a fixed grid of 10 by 20 pixels, each expected indentation, gap and blank
 * line can be worked out by hand from the column and row arguments.
 */
#include "CodeExtractor.h"

#include "TextReadingTesting.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// A recognised line at a row of a 20-pixel pitch, in a font of 10-pixel characters.
EditorTextLine codeLine(const char* text, double column, int row, double x0 = 0) {
    // The vertical origin is at the bottom, so later rows get smaller y values: row 0 lies at
    // 1000, row 1 at 980. The box width follows from the text length, which keeps every character
    // exactly 10 pixels wide.
    const QString string = QString::fromUtf8(text);
    return EditorTextLine(string, Rect(x0 + column * 10, 1000 - row * 20, string.size() * 10, 14));
}

// The marker makes a missing result comparable in the same tables as real text.
QStringList lines(const std::vector<EditorTextLine>& recognised) {
    const auto code = CodeExtractor::code(recognised);
    return code ? code->lines() : QStringList{QStringLiteral("<none>")};
}

TEST(CodeExtractor, RebuildsIndentationGapsAndBlankLines) {
    // In the pitch case the row distances are 1, 1, 1, 1, 2, 3 and 5, so their median is one pitch
    // of 20 pixels. A distance of n gives n - 1 blank lines, cut to two: 2 gives one, 3 gives two,
    // and 5 gives two instead of four. In the case with pieces, "let x" ends at column 5 and the
    // note starts at 8, hence three spaces.
    const struct {
        const char* name;
        std::vector<EditorTextLine> lines;
        QStringList expected;
    } cases[] = {
        {"indentation in columns",
         {codeLine("func a() {", 0, 0), codeLine("let b = 1", 4, 1), codeLine("}", 0, 2)},
         {"func a() {", "    let b = 1", "}"}},
        {"rows 1, 2, 3 and 5 pitches apart",
         {codeLine("aaaa", 0, 0), codeLine("bbbb", 0, 1), codeLine("cccc", 0, 2), codeLine("dddd", 0, 3),
          codeLine("eeee", 0, 4), codeLine("ffff", 0, 6), codeLine("gggg", 0, 9), codeLine("hhhh", 0, 14)},
         {"aaaa", "bbbb", "cccc", "dddd", "eeee", "", "ffff", "", "", "gggg", "", "", "hhhh"}},
        {"pieces of one row three columns apart",
         {codeLine("let x", 0, 0), codeLine("// note", 8, 0)},
         {"let x   // note"}},
        {"touching pieces get one space",
         {codeLine("abcd", 0, 0), codeLine("efgh", 4, 0)},
         {"abcd efgh"}},
        {"one row, no pitch", {codeLine("only", 2, 0, 50)}, {"only"}},
        {"a card number inside a line",
         {codeLine("pay(\"4111 1111 1111 1111\")", 0, 0), codeLine("id = 4111111111111", 0, 1)},
         {"pay(\"•••• •••• •••• 1111\")", "id = 4111111111111"}},
        {"no lines", {}, {"<none>"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lines(c.lines), c.expected) << c.name;
    }
}

TEST(CodeExtractor, DropsALineNumberGutter) {
    // The numbers need not be consecutive: the step from 10 to 12 still counts as a gutter, the
    // jump from 2 to 9 does not. One row that breaks the pattern keeps the numbers in all rows. A
    // bare column of numbers is a gutter with nothing behind it, so no code remains.
    const struct {
        const char* name;
        std::vector<const char*> rows;
        QStringList expected;
    } cases[] = {
        {"numbered 1, 2, 3", {"1 alpha", "2 beta", "3 gamma"}, {"alpha", "beta", "gamma"}},
        {"only two rows", {"1 alpha", "2 beta"}, {"1 alpha", "2 beta"}},
        {"numbered 10, 12, 13", {"10 alpha", "12 beta", "13 gamma"}, {"alpha", "beta", "gamma"}},
        {"numbered 1, 2, 9", {"1 alpha", "2 beta", "9 gamma"}, {"1 alpha", "2 beta", "9 gamma"}},
        {"numbered 3, 2, 4", {"3 alpha", "2 beta", "4 gamma"}, {"3 alpha", "2 beta", "4 gamma"}},
        {"a six-digit number", {"1 alpha", "2 beta", "123456 gamma"}, {"1 alpha", "2 beta", "123456 gamma"}},
        {"a number followed by a letter", {"1 alpha", "2beta", "3 gamma"}, {"1 alpha", "2beta", "3 gamma"}},
        {"full-width digits", {"１ alpha", "２ beta", "３ gamma"}, {"１ alpha", "２ beta", "３ gamma"}},
        {"a bare column of numbers", {"1", "2", "3"}, {"<none>"}},
    };
    for (const auto& c : cases) {
        std::vector<EditorTextLine> recognised;
        for (size_t i = 0; i < c.rows.size(); ++i) recognised.push_back(codeLine(c.rows[i], 0, int(i)));
        EXPECT_EQ(lines(recognised), c.expected) << c.name;
    }
}

TEST(CodeExtractor, StrippedRowsKeepTheirRelativeIndentation) {
    // Number and code are one recognised piece here, so the indentation has to come from the
    // spaces after the number. Five spaces in the second row against one in the others leave four
    // columns.
    const std::vector<EditorTextLine> recognised{codeLine("1 if a {", 0, 0), codeLine("2     b()", 0, 1),
                                                 codeLine("3 }", 0, 2)};
    EXPECT_EQ(lines(recognised), (QStringList{"if a {", "    b()", "}"}));
}

TEST(CodeExtractor, SnapsIndentationToTheSmallestStep) {
    // With a smallest step of 4, 12.5 is close enough to three steps and becomes 12, while 6.4 is
    // 1.6 steps and is just rounded to 6. Negative and non-finite values become 0, and 900 is
    // clamped to 400.
    const struct {
        std::vector<double> indentation;
        std::vector<int> columns;
    } cases[] = {
        {{0, 4.1, 8.2, 11.8}, {0, 4, 8, 12}},
        {{0, 4, 12.5}, {0, 4, 12}},
        {{0, 4, 6.4}, {0, 4, 6}},
        {{0, 1, 2.6}, {0, 1, 3}},                                  // a step of 1: rounding only
        {{0.4, -3, std::nan("")}, {0, 0, 0}},
        {{900, 4}, {400, 4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodeExtractor::snappedIndentation(c.indentation), c.columns);
    }
}

TEST(CodeExtractor, MeasuresWidthsAndPitches) {
    using CodeExtractor::Segment;
    // The widths per character are 10 and 50, and the expected 10 is neither their mean of 30 nor
    // the total of 140 pixels over 6 characters. One oddly wide piece must not distort the unit.
    EXPECT_DOUBLE_EQ(CodeExtractor::characterWidth({{"abcd", Rect(0, 0, 40, 10)}, {"ab", Rect(0, 0, 100, 10)}}), 10);
    EXPECT_DOUBLE_EQ(CodeExtractor::characterWidth({{"ab", Rect(0, 0, 30, 10)}, {"c", Rect(0, 0, 15, 10)}}), 15);
    // Without characters the width is 1, not 0, so it can still serve as a divisor.
    EXPECT_DOUBLE_EQ(CodeExtractor::characterWidth({{"", Rect(0, 0, 30, 10)}}), 1);
    // The distances are 20, 40 and 30, whose median is 30. Two rows at the same height have a
    // distance of 0, which does not count as a pitch.
    EXPECT_EQ(CodeExtractor::linePitch({Rect(0, 100, 1, 1), Rect(0, 80, 1, 1), Rect(0, 40, 1, 1), Rect(0, 10, 1, 1)}),
              30);
    EXPECT_EQ(CodeExtractor::linePitch({Rect(0, 100, 1, 1), Rect(0, 100, 1, 1)}), std::nullopt);
    EXPECT_EQ(CodeExtractor::whole(2.5), 3);
    EXPECT_EQ(CodeExtractor::whole(-2.5), -3);
    EXPECT_EQ(CodeExtractor::whole(1e9), 400);
    EXPECT_EQ(CodeExtractor::whole(std::numeric_limits<double>::infinity()), 0);
}

} // namespace
} // namespace zentrope
