/*
 * Checks the table geometry step by step with hand-placed boxes: splitting lines into tokens,
 * grouping rows, joining cells, shaping column bands, choosing a band, and finally the whole path
 * including the masking of card numbers. The inputs are literal coordinates, so no image or
 * recogniser takes part. Most tests run a list of named cases through one function and print the
 * name or text of the case that fails. Coordinates have their origin at the bottom left, so a
 * larger y lies higher on the page and comes first in the expected rows.
 */
#include "TableExtractor.h"

#include "TextReadingTesting.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using TableExtractor::Band;
using TableExtractor::Cell;

// The default height of 10 keeps the thresholds easy to work out: two such tokens need a vertical
// overlap of 4.5 to share a row, and a gap below 8 to share a cell.
TableToken token(const char* text, double x, double y, double width, int line = 0, double height = 10) {
    return {QString::fromUtf8(text), Rect(x, y, width, height), line};
}

// Takes the two horizontal ends instead of a width, because bands are compared by their ends. The
// vertical extent is the same for each cell, since it plays no part in the band cases.
Cell cell(double minX, double maxX, int line = 0) { return {QStringLiteral("c"), Rect(minX, 0, maxX - minX, 10), line}; }

// Reduces rows to their texts, so that a failed comparison shows the grouping and the order
// without the boxes.
std::vector<std::vector<QString>> texts(const std::vector<std::vector<TableToken>>& rows) {
    std::vector<std::vector<QString>> result;
    for (const auto& row : rows) {
        result.emplace_back();
        for (const auto& t : row) result.back().push_back(t.text);
    }
    return result;
}

TEST(TableExtractor, TokensAreWhiteSpaceRunsMeasuredOnTheirLine) {
    // Each line's width is shared evenly among its characters: 60 over six gives 10 each, so "cd"
    // starts at 40. In the second line the leading space takes 0 to 10, which puts "é" at 10, and
    // the tab takes 20 to 30, which puts "f" at 30.
    const std::vector<EditorTextLine> lines{EditorTextLine(QStringLiteral("ab  cd"), Rect(0, 50, 60, 10)),
                                            EditorTextLine(QStringLiteral(" é\tf "), Rect(0, 0, 50, 10))};
    const auto tokens = TableExtractor::tokens(lines);
    ASSERT_EQ(tokens.size(), 4u);
    const TableToken expected[] = {{QStringLiteral("ab"), Rect(0, 50, 20, 10), 0},
                                   {QStringLiteral("cd"), Rect(40, 50, 20, 10), 0},
                                   {QStringLiteral("é"), Rect(10, 0, 10, 10), 1},
                                   {QStringLiteral("f"), Rect(30, 0, 10, 10), 1}};
    for (size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].text, expected[i].text);
        // The bounds come from proportional division, so they are compared with a small tolerance
        // while text and line index must match exactly.
        EXPECT_TRUE(rectsNear(tokens[i].bounds, expected[i].bounds));
        EXPECT_EQ(tokens[i].line, expected[i].line);
    }
}

TEST(TableExtractor, GroupsTokensIntoRowsByVerticalOverlap) {
    // With heights of 10, a token at y 5.5 overlaps one at y 0 by 4.5, which is exactly the share
    // of 0.45 and still joins. At 5.6 the overlap is 4.4 and the rows part, with "b" first because
    // it lies higher. The token "a" in the dropping case has text but no width.
    const struct {
        const char* name;
        std::vector<TableToken> tokens;
        std::vector<std::vector<QString>> rows;
    } cases[] = {
        {"top to bottom, left to right",
         {token("d", 50, 0, 10), token("b", 50, 20, 10), token("a", 0, 20, 10), token("c", 0, 0, 10)},
         {{"a", "b"}, {"c", "d"}}},
        {"overlap of 0.45 of the smaller height joins",
         {token("a", 0, 0, 10), token("b", 20, 5.5, 10)},
         {{"a", "b"}}},
        {"overlap of 0.44 does not",
         {token("a", 0, 0, 10), token("b", 20, 5.6, 10)},
         {{"b"}, {"a"}}},
        {"empty text and empty boxes are dropped",
         {token("", 0, 0, 10), token("a", 0, 20, 0), token("b", 0, 40, 10)},
         {{"b"}}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texts(TableExtractor::rows(c.tokens)), c.rows) << c.name;
    }
}

TEST(TableExtractor, JoinsCloseTokensOfOneLineIntoCells) {
    // The limit is 0.8 times the median height of 10, so 8. "New" ends at 30 and "York" starts at
    // 35, a gap of 5 that joins; a gap from 10 to 18 is exactly 8 and does not. An overlap counts
    // as a negative gap and joins, but a different line index parts even tokens that touch.
    const struct {
        const char* name;
        std::vector<TableToken> row;
        std::vector<QString> cells;
    } cases[] = {
        {"close tokens of one line", {token("New", 0, 0, 30), token("York", 35, 0, 40)}, {"New York"}},
        {"a gap of exactly 0.8 of the median height", {token("a", 0, 0, 10), token("b", 18, 0, 10)}, {"a", "b"}},
        {"overlapping tokens", {token("a", 0, 0, 10), token("b", 5, 0, 10)}, {"a b"}},
        {"touching tokens of different lines", {token("a", 0, 0, 10, 0), token("b", 10, 0, 10, 1)}, {"a", "b"}},
        {"no tokens", {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<QString> cells;
        for (const auto& each : TableExtractor::cells(c.row)) cells.push_back(each.text);
        EXPECT_EQ(cells, c.cells) << c.name;
    }
}

TEST(TableExtractor, ShapesBandsFromTheRowsWithTheModalCellCount) {
    // Three-cell and two-cell rows are equally common in the second case, and the larger count
    // wins the tie. The first column is then the union of 0 to 10 and 0 to 12; the cells reaching
    // to 35 and 100 are left out, as they would bridge the gaps between columns. In the
    // single-cell case one band spans 0 to 40 although nothing lies between 20 and 30.
    const struct {
        const char* name;
        std::vector<std::vector<Cell>> rows;
        std::vector<Band> bands;
    } cases[] = {
        {"single-cell rows make one band", {{cell(10, 20)}, {cell(0, 15)}, {cell(30, 40)}}, {{0, 40}}},
        {"counts 3, 3, 2, 2, 1: the three-cell rows shape the bands",
         {{cell(0, 10), cell(20, 30), cell(40, 50)},
          {cell(0, 12), cell(22, 30), cell(41, 55)},
          {cell(0, 35), cell(40, 50)},
          {cell(0, 35), cell(40, 50)},
          {cell(0, 100)}},
         {{0, 12}, {20, 30}, {40, 55}}},
        {"touching spans merge", {{cell(0, 10), cell(10, 20)}, {cell(0, 5), cell(30, 40)}}, {{0, 20}, {30, 40}}},
        {"no rows", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TableExtractor::columnBands(c.rows), c.bands) << c.name;
    }
}

TEST(TableExtractor, PlacesCellsIntoBands) {
    const std::vector<Band> bands{{0, 10}, {20, 30}, {40, 50}};
    // The cases follow the order of the rules. A cell from 8 to 24 covers 2 of the first band and
    // 4 of the second, less than half of either, so the larger overlap decides. From 7 to 23 it
    // covers 3 of both, and the left one wins. From 33 to 39 it touches none, and its centre at 36
    // is nearer to the third.
    const struct {
        const char* name;
        Rect rect;
        int band;
    } cases[] = {
        {"covers half of a band", Rect(22, 0, 5, 10), 1},
        {"covered half by a wide band", Rect(-20, 0, 40, 10), 0},
        {"straddles two bands, more in the right one", Rect(8, 0, 16, 10), 1},
        {"straddles two bands equally", Rect(7, 0, 16, 10), 0},
        {"between bands, nearer to the right one", Rect(33, 0, 6, 10), 2},
        {"between bands at equal distance", Rect(12, 0, 6, 10), 0},
        {"right of every band", Rect(80, 0, 5, 10), 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TableExtractor::band(c.rect, bands), c.band) << c.name;
    }
    // Without bands the answer is still index 0, so a caller must not use it to look up a band
    // unchecked.
    EXPECT_EQ(TableExtractor::band(Rect(5, 0, 5, 5), {}), 0);
}

TEST(TableExtractor, BuildsRowsOfEqualLengthWithCardNumbersMasked) {
    // Two rows have three cells and so set the columns. The four digit groups stand 5 apart and
    // become one cell, while "paid" follows after a gap of 25. The rows of two cells and one cell
    // are filled up with empty texts, so that all four have the same length.
    const std::vector<TableToken> tokens{
        token("Name", 0, 40, 40, 0), token("Card", 100, 40, 40, 0), token("Note", 300, 40, 40, 0),
        token("Ann", 0, 20, 30, 1), token("4111", 100, 20, 40, 1), token("1111", 145, 20, 40, 1),
        token("1111", 190, 20, 40, 1), token("1111", 235, 20, 40, 1), token("paid", 300, 20, 40, 1),
        token("Bob", 0, 0, 30, 2), token("via", 300, 0, 30, 2), token("4111-1111-1111-1111", 335, 0, 60, 2),
        token("Sum", 0, -20, 30, 3),
    };
    const auto table = TableExtractor::table(tokens);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->rows(), (std::vector<QStringList>{
                                 {"Name", "Card", "Note"},
                                 {"Ann", "•••• •••• •••• 1111", "paid"},
                                 {"Bob", "", "via •••• •••• •••• 1111"},
                                 {"Sum", "", ""},
                             }));
    EXPECT_EQ(table->columnCount(), 3);
    EXPECT_EQ(table->rowCount(), 4);
}

TEST(TableExtractor, LeavesNumbersThatAreNoCardsAlone) {
    // Each text goes in as a single token, spaces included, so it forms a table of one cell and
    // only the masking is under test. The number ending in 1112 fails the Luhn checksum that 1111
    // passes, and stays readable. In the "Qty 2" case the separate 2 must survive beside the
    // masked number.
    const std::pair<const char*, const char*> cases[] = {
        {"1234-5678", "1234-5678"},
        {"4111 1111 1111 1112", "4111 1111 1111 1112"},
        {"4111  1111  1111  1111", "•••• •••• •••• 1111"}, // a numeric cell is a card whatever its spacing
        {"ref 4111111111111111", "ref •••• •••• •••• 1111"},
        {"ref A4111", "ref A4111"},
        {"Qty 2 4539 1488 0343 6467", "Qty 2 •••• •••• •••• 6467"},
    };
    for (const auto& [text, expected] : cases) {
        const auto table = TableExtractor::table({token(text, 0, 0, 200)});
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(table->rows().front().front(), QString::fromUtf8(expected)) << text;
    }
    // A number the columns split is judged on the joined row; ordinary numbers side by side stay.
    const auto split = TableExtractor::table({token("4539 1488", 0, 0, 90), token("0343 6467", 200, 0, 90),
                                              token("2024", 0, 20, 40), token("0115 1030", 200, 20, 90)});
    ASSERT_TRUE(split.has_value());
    // Masking across columns keeps the cell borders: the sixteen digits are judged together, but
    // the bullets and the last four digits go back into the cells they came from.
    EXPECT_EQ(split->rows(), (std::vector<QStringList>{{"2024", "0115 1030"}, {"•••• ••••", "•••• 6467"}}));
    EXPECT_FALSE(TableExtractor::table({}).has_value());
    // Tokens without text or without width are dropped before rows are formed, so a list of
    // nothing else gives no table, just like an empty list.
    EXPECT_FALSE(TableExtractor::table({token("", 0, 0, 10), token("a", 0, 0, 0)}).has_value());
}

} // namespace
} // namespace zentrope
