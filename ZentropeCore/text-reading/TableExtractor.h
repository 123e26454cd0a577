#pragma once

#include "EditorTextLine.h"
#include "ExtractedTable.h"
#include "TableToken.h"

#include <optional>
#include <vector>

namespace zentrope {

// Turns the lines of a text index into rows and columns by geometry alone: tokens are
// grouped into rows by vertical overlap, neighbouring tokens of one line into cells, and
// the cells of the most common row shape into column bands. Pure; callable from any thread.
namespace TableExtractor {

// Least vertical overlap, as a share of the smaller height, for a token to join a row.
inline constexpr double rowOverlap = 0.45;
// A token joins the previous cell when its gap is below this share of the row's median
// token height.
inline constexpr double cellGapRatio = 0.8;

struct Cell {
    QString text;
    Rect bounds;
    int line = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A column's horizontal extent, both ends included.
struct Band {
    double lower = 0;
    double upper = 0;
    friend bool operator==(const Band&, const Band&) = default;
};

// The white-space-delimited tokens of the lines, in line order; a line's position is its
// tokens' line index.
std::vector<TableToken> tokens(const std::vector<EditorTextLine>& lines);
// Rows top to bottom, tokens left to right.
std::vector<std::vector<TableToken>> rows(std::vector<TableToken> tokens);
std::vector<Cell> cells(const std::vector<TableToken>& row);
// Disjoint bands, left to right, shaped by the rows with the most common number of cells
// (or more).
std::vector<Band> columnBands(const std::vector<std::vector<Cell>>& rows);
// The band a cell belongs to: one it half covers (or that half covers it), else the one it
// overlaps most, else the nearest to its centre.
int band(const Rect& rect, const std::vector<Band>& bands);
// None when there are no rows. Card numbers in the cells are masked.
std::optional<ExtractedTable> table(const std::vector<TableToken>& tokens);

} // namespace TableExtractor

} // namespace zentrope
