/*
 * Rebuilds source code as text from recognised lines and their positions on the image. Lines are
 * grouped into rows, a column of line numbers is removed, and horizontal distances are turned into
 * spaces by dividing them by an estimated character width. The numbers must go before the left
 * edge and that width are measured, or they would count as part of the code. Blank lines come from
 * the vertical distance between rows, with y growing upwards, so a row further down has a smaller
 * y. Nothing is kept between calls.
 */
#include "CodeExtractor.h"

#include "CharacterProperties.h"
#include "Graphemes.h"
#include "PaymentCardMasking.h"
#include "TableExtractor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zentrope::CodeExtractor {

namespace {

// A longer run of digits makes the row count as unnumbered: 99999 is read, 100000 is not. This
// also keeps the int from overflowing.
constexpr int kMaximumNumberDigits = 5;

// Converting a double that does not fit to int is undefined, so values are limited first. NaN
// passes through std::clamp unchanged, so callers test for finite values beforehand.
double clampedColumns(double value) { return std::clamp(value, -double(maximumColumns), double(maximumColumns)); }

// The row's number and the row without it, when its first segment starts with a line number.
struct NumberedRow {
    int number = 0;
    // Empty when the row held nothing but its number. The row is still kept, so that row indices
    // go on matching the row bounds.
    std::vector<Segment> stripped;
};

// Accepts ASCII digits at the start of the first segment, followed by whitespace or the end of the
// text: "12 foo" gives 12 and "foo", while "3px" gives nothing.
std::optional<NumberedRow> numberedRow(const std::vector<SourcedSegment>& row) {
    if (row.empty()) return std::nullopt;
    const auto& [first, line] = row.front();
    const std::vector<QStringView> characters = platform::graphemes(first.text);
    const qsizetype count = qsizetype(characters.size());
    qsizetype digits = 0;
    int number = 0;
    while (digits < count && characters[size_t(digits)].size() == 1 && characters[size_t(digits)].front() >= u'0' &&
           characters[size_t(digits)].front() <= u'9') {
        if (digits == kMaximumNumberDigits) return std::nullopt;
        number = number * 10 + (characters[size_t(digits)].front().unicode() - u'0');
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (digits < count && !platform::isWhitespace(characters[size_t(digits)])) return std::nullopt;

    qsizetype rest = digits;
    while (rest < count && platform::isWhitespace(characters[size_t(rest)])) ++rest;
    NumberedRow result{number, {}};
    if (rest < count) {
        QString text;
        for (qsizetype i = rest; i < count; ++i) text += characters[size_t(i)];
        // The range counts graphemes, as the loop above does. The new left edge is capped at the
        // old right edge, which stays where it was, so the width cannot become negative.
        const Rect measured = line->bounds(CharacterRange{rest, count});
        const Rect& old = first.bounds;
        const double minX = std::min(measured.minX(), old.maxX());
        result.stripped.push_back({text, Rect(minX, old.minY(), old.maxX() - minX, old.height())});
    }
    for (size_t i = 1; i < row.size(); ++i) result.stripped.push_back(row[i].first);
    return result;
}

std::vector<std::vector<Segment>> plain(const std::vector<std::vector<SourcedSegment>>& rows) {
    std::vector<std::vector<Segment>> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        std::vector<Segment> segments;
        for (const auto& sourced : row) segments.push_back(sourced.first);
        result.push_back(std::move(segments));
    }
    return result;
}

} // namespace

// All or nothing: one row without a number, or one number that does not rise, returns every row
// untouched. Removing numbers from just some rows would shift those rows against the others.
std::vector<std::vector<Segment>> withoutLineNumbers(const std::vector<std::vector<SourcedSegment>>& rows) {
    if (rows.size() < size_t(minimumNumberedRows)) return plain(rows);
    std::vector<NumberedRow> numbered;
    for (const auto& row : rows) {
        auto parsed = numberedRow(row);
        if (!parsed) return plain(rows);
        numbered.push_back(std::move(*parsed));
    }
    for (size_t i = 1; i < numbered.size(); ++i) {
        if (numbered[i].number <= numbered[i - 1].number) return plain(rows);
    }
    // Allows for rows that were not recognised, up to an average step of 2. Five rows from 10 to
    // 18 span 8, which is the limit of 2 * 4; from 10 to 19 they are left as they are.
    if (numbered.back().number - numbered.front().number > 2 * int(numbered.size() - 1)) return plain(rows);
    std::vector<std::vector<Segment>> result;
    result.reserve(numbered.size());
    for (NumberedRow& row : numbered) result.push_back(std::move(row.stripped));
    return result;
}

// Average width per character. Segments of up to three characters count only if there is no longer
// one: "return" at 60 wide beside "}" at 14 gives 10. The result is always above zero, as the
// callers divide by it.
double characterWidth(const std::vector<Segment>& segments) {
    auto sum = [&](bool longOnly) {
        std::pair<double, double> totals{0, 0}; // characters, width
        for (const Segment& segment : segments) {
            const qsizetype count = platform::graphemeCount(segment.text);
            if (longOnly && count <= 3) continue;
            totals.first += double(count);
            totals.second += segment.bounds.width();
        }
        return totals;
    };
    const bool anyLong = std::any_of(segments.begin(), segments.end(),
                                     [](const Segment& s) { return platform::graphemeCount(s.text) > 3; });
    const auto [characters, width] = sum(anyLong);
    if (characters == 0) return 1;
    return width > 0 ? width / characters : 1;
}

// Rounds indentation to columns, then pulls values close to a multiple of the smallest indent onto
// it. For 0, 4 and 8.5 the columns are first 0, 4 and 9; the unit is 4, and 8.5 lies 0.5 from 8,
// so the result is 0, 4, 8. An indent of 6 is 2 away from 8 and stays 6.
std::vector<int> snappedIndentation(const std::vector<double>& indentation) {
    std::vector<int> columns;
    columns.reserve(indentation.size());
    for (const double x : indentation) {
        const int column = std::isfinite(x) ? int(std::round(clampedColumns(x))) : 0;
        columns.push_back(column < 1 ? 0 : column);
    }
    int unit = 0;
    for (const int column : columns) {
        if (column > 0 && (unit == 0 || column < unit)) unit = column;
    }
    // A unit of 0 means that no row is indented, and must not reach the division below; a unit of
    // 1 has nothing to snap to.
    if (unit <= 1) return columns;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] <= 0) continue;
        const double x = indentation[i];
        const double nearest = std::round(x / unit) * unit;
        // The tolerance is 0.6 columns up to an indent of 12 and 5 percent of the indent beyond
        // that.
        if (std::abs(x - nearest) <= std::max(0.05 * x, 0.6)) columns[i] = std::max(whole(nearest), unit);
    }
    return columns;
}

// The median of the downward distances, so a few wide gaps do not stretch it: 20, 21 and 60 give
// 21. With an even count the upper middle value is taken. Distances of zero or less are skipped,
// so the result can be divided by.
std::optional<double> linePitch(const std::vector<Rect>& rows) {
    std::vector<double> distances;
    for (size_t i = 1; i < rows.size(); ++i) {
        const double distance = rows[i - 1].midY() - rows[i].midY();
        if (distance > 0) distances.push_back(distance);
    }
    if (distances.empty()) return std::nullopt;
    std::sort(distances.begin(), distances.end());
    return distances[distances.size() / 2];
}

int whole(double value) { return std::isfinite(value) ? int(std::round(clampedColumns(value))) : 0; }

// Joins a row's segments with spaces for the gaps between them. With a unit of 10, a gap from 50
// to 82 is 3.2 columns and becomes 3 spaces; touching or overlapping segments still get one. An
// empty row gives an empty string, without its indent.
QString text(const std::vector<Segment>& segments, int indent, double unit) {
    if (segments.empty()) return {};
    QString line(std::max(indent, 0), u' ');
    line += segments.front().text;
    for (size_t i = 1; i < segments.size(); ++i) {
        const double gap = (segments[i].bounds.minX() - segments[i - 1].bounds.maxX()) / unit;
        const int spaces = std::isfinite(gap) ? std::max(int(std::round(clampedColumns(gap))), 1) : 1;
        line += QString(spaces, u' ') + segments[i].text;
    }
    return line;
}

// The qualified name is needed: a plain call would find this function again and recurse without
// end.
QString maskedCardNumbers(const QString& line) { return zentrope::maskedCardNumbers(line); }

std::optional<ExtractedCode> code(const std::vector<EditorTextLine>& lines) {
    std::vector<TableToken> tokens;
    tokens.reserve(lines.size());
    // The index travels with the token, so the source line can be found again after the tokens are
    // regrouped into rows.
    for (size_t i = 0; i < lines.size(); ++i) tokens.push_back({lines[i].text(), lines[i].bounds(), int(i)});
    const auto tokenRows = TableExtractor::rows(std::move(tokens));

    std::vector<Rect> rowBounds;
    std::vector<std::vector<SourcedSegment>> sourced;
    for (const auto& row : tokenRows) {
        Rect bounds = Rect::null();
        std::vector<SourcedSegment> segments;
        for (const TableToken& token : row) {
            bounds = bounds.united(token.bounds);
            // Points into the caller's lines, which outlive this use; the bounds of a trimmed
            // segment are measured through it.
            segments.push_back({Segment{token.text, token.bounds}, &lines[size_t(token.line)]});
        }
        rowBounds.push_back(bounds);
        sourced.push_back(std::move(segments));
    }
    const auto rows = withoutLineNumbers(sourced);

    std::vector<Segment> all;
    for (const auto& row : rows) all.insert(all.end(), row.begin(), row.end());
    // Reached with no lines at all or with nothing but line numbers. It also keeps the minimum
    // below from being taken of an empty list.
    if (all.empty()) return std::nullopt;
    const double left = std::min_element(all.begin(), all.end(), [](const Segment& a, const Segment& b) {
                            return a.bounds.minX() < b.bounds.minX();
                        })->bounds.minX();
    const double unit = characterWidth(all);

    std::vector<double> indentation;
    for (const auto& row : rows) indentation.push_back(row.empty() ? 0 : (row.front().bounds.minX() - left) / unit);
    const std::vector<int> indents = snappedIndentation(indentation);
    const std::optional<double> pitch = linePitch(rowBounds);

    QStringList output;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && pitch) {
            // With a pitch of 20, rows 60 apart give n = 3 and so two blank lines, up to the
            // maximum. Rows at normal distance give n = 1 and none.
            const int n = whole(std::round((rowBounds[i - 1].midY() - rowBounds[i].midY()) / *pitch));
            for (int blank = 0; blank < std::min(n - 1, maximumBlankLines); ++blank) output.append(QString());
        }
        // Masking runs on the joined line, so digits spread over several segments are seen
        // together.
        output.append(maskedCardNumbers(text(rows[i], indents[i], unit)));
    }
    return ExtractedCode(std::move(output));
}

} // namespace zentrope::CodeExtractor
