#pragma once

#include "EditorTextLine.h"
#include "ExtractedCode.h"

#include <optional>
#include <utility>
#include <vector>

namespace zentrope {

// Rebuilds source-code lines from the lines of a text index by geometry alone: rows as in
// table reading, indentation and gaps in character widths, blank lines from the line pitch,
// a line-number gutter dropped and card numbers masked. Pure; callable from any thread.
namespace CodeExtractor {

// A gutter is only looked for in at least this many rows.
inline constexpr int minimumNumberedRows = 3;
// Indentations, gaps and row distances are clamped to ±this many columns or pitches.
inline constexpr int maximumColumns = 400;
inline constexpr int maximumBlankLines = 2;

struct Segment {
    QString text;
    Rect bounds;
    friend bool operator==(const Segment&, const Segment&) = default;
};

// A segment together with the recognised line it came from.
using SourcedSegment = std::pair<Segment, const EditorTextLine*>;

// None when the lines give no text.
std::optional<ExtractedCode> code(const std::vector<EditorTextLine>& lines);
// The rows without their leading line numbers, when every row starts with a number and the
// numbers rise like line numbers; otherwise the rows unchanged.
std::vector<std::vector<Segment>> withoutLineNumbers(const std::vector<std::vector<SourcedSegment>>& rows);
// The average width of one character, in pixels.
double characterWidth(const std::vector<Segment>& segments);
// Indentations in columns to whole columns, snapped to multiples of the smallest one.
std::vector<int> snappedIndentation(const std::vector<double>& indentation);
// The median distance between neighbouring rows' centres; none without a positive one.
std::optional<double> linePitch(const std::vector<Rect>& rows);
// A count of columns or pitches: clamped, rounded half away from zero, 0 when not finite.
int whole(double value);
// One output line: the indentation, then the segments with their gaps as spaces.
QString text(const std::vector<Segment>& segments, int indent, double unit);
QString maskedCardNumbers(const QString& line);

} // namespace CodeExtractor

} // namespace zentrope
