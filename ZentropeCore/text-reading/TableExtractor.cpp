/*
 * Turns positioned text into a table in stages, each a free function without shared state.
 * `tokens` splits lines at white space, and `table` takes those tokens through `rows`, `cells` and
 * `columnBands`, then uses `band` to put each cell in a column slot. The vertical axis points up,
 * so a larger y is higher on the page. Masking comes last, once the slots of a row hold their
 * final text, because a card number may be spread over several tokens or columns.
 */
#include "TableExtractor.h"

#include "CharacterProperties.h"
#include "Graphemes.h"
#include "PaymentCard.h"
#include "PaymentCardMasking.h"

#include <algorithm>
#include <limits>
#include <map>

namespace zentrope::TableExtractor {

namespace {

// A cell made only of numbers, spaces and hyphens that is a card number becomes its masked
// form; card numbers inside other text are masked in place, since no reader may hand out
// an unrevealed number.
QString maskedCell(const QString& text) {
    if (text.isEmpty()) return text;
    bool numeric = true;
    for (const QStringView character : platform::graphemes(text)) {
        if (!platform::isNumber(character) && character != u" " && character != u"-") {
            numeric = false;
            break;
        }
    }
    // A numeric cell that makes no card still goes through the general masking below, which looks
    // for a number within the text.
    if (numeric) {
        if (const auto card = PaymentCard::make(text)) return card->maskedNumber();
    }
    return maskedCardNumbers(text);
}

// A number the columns split ("4539 1488" | "0343 6467") is judged on the joined row: every
// digit of it but the last four becomes a bullet in whichever cell holds it.
QStringList maskedRow(QStringList cells) {
    QString joined;
    std::vector<qsizetype> starts;
    for (const QString& cell : cells) {
        // The space added after each cell keeps the starts strictly increasing even when cells are
        // empty, so every offset maps to one cell. For "4539 1488" | "0343 6467" the starts are 0
        // and 10: offset 9, the separator, maps to cell 0 and offset 10 to cell 1.
        starts.push_back(joined.size());
        joined += cell + u' ';
    }
    const auto cellAt = [&](qsizetype offset) {
        return qsizetype(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    };
    for (const CardNumberRange& number : cardNumberRanges(joined)) {
        const platform::Utf16Range& range = number.range;
        if (cellAt(range.location) == cellAt(range.end() - 1)) continue; // one cell masks it itself
        int kept = 0;
        // Walks from the right so that the four digits kept are the last ones: 6467 stays, 0343
        // and both groups of the first cell become bullets. The digit test comes first, so spaces
        // and hyphens don't use up the count and a separator, which has no place in its cell, is
        // never written to. One UTF-16 unit replaces another, so the starts stay valid.
        for (qsizetype at = range.end() - 1; at >= range.location; --at) {
            if (!joined[at].isDigit() || kept++ < 4) continue;
            const qsizetype cell = cellAt(at);
            cells[cell][at - starts[size_t(cell)]] = QChar(0x2022);
        }
    }
    for (QString& cell : cells) cell = maskedCell(cell);
    return cells;
}

// Negative when the two are apart vertically, and -1 when the smaller height isn't positive, which
// avoids dividing by zero. Spans 0 to 10 and 6 to 26 share 4 of the smaller height 10, giving 0.4,
// too little for one row.
double verticalOverlapShare(const Rect& a, const Rect& b) {
    const double h = std::min(a.height(), b.height());
    if (!(h > 0)) return -1;
    return (std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY())) / h;
}

} // namespace

std::vector<TableToken> tokens(const std::vector<EditorTextLine>& lines) {
    std::vector<TableToken> result;
    for (size_t index = 0; index < lines.size(); ++index) {
        const EditorTextLine& line = lines[index];
        const std::vector<QStringView> characters = platform::graphemes(line.text());
        const qsizetype count = qsizetype(characters.size());
        qsizetype start = 0;
        while (start < count) {
            if (platform::isWhitespace(characters[size_t(start)])) {
                ++start;
                continue;
            }
            // Positions count graphemes, not UTF-16 units, and the end is exclusive: "ab  cd"
            // gives 0 to 2 and 4 to 6.
            qsizetype end = start;
            QString text;
            while (end < count && !platform::isWhitespace(characters[size_t(end)])) text += characters[size_t(end++)];
            const Rect rect = line.bounds(CharacterRange{start, end});
            if (!rect.isEmpty()) result.push_back({text, rect, int(index)});
            start = end;
        }
    }
    return result;
}

std::vector<std::vector<TableToken>> rows(std::vector<TableToken> tokens) {
    std::erase_if(tokens, [](const TableToken& t) { return t.text.isEmpty() || t.bounds.isEmpty(); });
    std::stable_sort(tokens.begin(), tokens.end(), [](const TableToken& a, const TableToken& b) {
        if (a.bounds.midY() != b.bounds.midY()) return a.bounds.midY() > b.bounds.midY();
        return a.bounds.minX() < b.bounds.minX();
    });
    struct Row {
        std::vector<TableToken> tokens;
        Rect bounds;
    };
    std::vector<Row> grouped;
    for (TableToken& token : tokens) {
        auto row = std::find_if(grouped.begin(), grouped.end(),
                                [&](const Row& r) { return verticalOverlapShare(r.bounds, token.bounds) >= rowOverlap; });
        if (row == grouped.end()) {
            grouped.push_back({{}, token.bounds});
            row = std::prev(grouped.end());
        } else {
            // The row's extent grows with each token, so later tokens are compared with the union
            // and not with the first token. That also moves the row's centre, hence the second
            // sort of the rows below.
            row->bounds = row->bounds.united(token.bounds);
        }
        row->tokens.push_back(std::move(token));
    }
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](const Row& a, const Row& b) { return a.bounds.midY() > b.bounds.midY(); });
    std::vector<std::vector<TableToken>> result;
    result.reserve(grouped.size());
    for (Row& row : grouped) {
        // Tokens arrived ordered by height on the page first; `cells` needs them from left to
        // right to measure gaps.
        std::stable_sort(row.tokens.begin(), row.tokens.end(),
                         [](const TableToken& a, const TableToken& b) { return a.bounds.minX() < b.bounds.minX(); });
        result.push_back(std::move(row.tokens));
    }
    return result;
}

std::vector<Cell> cells(const std::vector<TableToken>& row) {
    std::vector<Cell> result;
    if (row.empty()) return result;
    std::vector<double> heights;
    heights.reserve(row.size());
    for (const TableToken& token : row) heights.push_back(token.bounds.height());
    std::sort(heights.begin(), heights.end());
    // For an even count this is the upper of the two middle heights: 10, 10, 12, 20 gives 12 and a
    // limit of 9.6.
    const double gapLimit = cellGapRatio * heights[heights.size() / 2];

    result.push_back({row.front().text, row.front().bounds, row.front().line});
    for (size_t i = 1; i < row.size(); ++i) {
        const TableToken& token = row[i];
        Cell& last = result.back();
        // Overlapping tokens have a negative gap and join. Tokens of different lines stay apart
        // however close they are.
        if (token.line == last.line && token.bounds.minX() - last.bounds.maxX() < gapLimit) {
            last.text += u' ' + token.text;
            last.bounds = last.bounds.united(token.bounds);
        } else {
            result.push_back({token.text, token.bounds, token.line});
        }
    }
    return result;
}

std::vector<Band> columnBands(const std::vector<std::vector<Cell>>& rows) {
    std::map<size_t, int> rowsWithCount;
    for (const auto& row : rows) {
        // Rows with a single cell, such as a heading, say nothing about columns and get no vote.
        if (row.size() > 1) ++rowsWithCount[row.size()];
    }
    std::optional<size_t> modal;
    int modalRows = 0;
    for (const auto& [count, rowCount] : rowsWithCount) {
        // Counts ascend, so an equal number of rows lets the larger count win.
        if (rowCount >= modalRows) {
            modal = count;
            modalRows = rowCount;
        }
    }

    std::vector<Band> intervals;
    for (const auto& row : rows) {
        // A shorter row may have a wide cell that would bridge two columns and fuse them, so it is
        // left out here; `band` still places its cells later.
        if (modal && row.size() < *modal) continue;
        for (const Cell& cell : row) intervals.push_back({cell.bounds.minX(), cell.bounds.maxX()});
    }
    std::stable_sort(intervals.begin(), intervals.end(),
                     [](const Band& a, const Band& b) { return a.lower < b.lower; });
    if (intervals.empty()) return {};
    if (!modal) {
        Band whole = intervals.front();
        for (const Band& interval : intervals) {
            whole.lower = std::min(whole.lower, interval.lower);
            whole.upper = std::max(whole.upper, interval.upper);
        }
        return {whole};
    }
    std::vector<Band> bands{intervals.front()};
    for (size_t i = 1; i < intervals.size(); ++i) {
        // Sorted by lower end, an interval can only touch the last band. 10 to 50 and 45 to 80
        // become 10 to 80, so there may be fewer bands than cells in the modal row.
        if (bands.back().upper >= intervals[i].lower) {
            bands.back().upper = std::max(bands.back().upper, intervals[i].upper);
        } else {
            bands.push_back(intervals[i]);
        }
    }
    return bands;
}

int band(const Rect& rect, const std::vector<Band>& bands) {
    if (bands.empty()) return 0;
    auto overlap = [&](const Band& b) { return std::min(b.upper, rect.maxX()) - std::max(b.lower, rect.minX()); };
    for (size_t i = 0; i < bands.size(); ++i) {
        const double o = overlap(bands[i]);
        // The leftmost band that passes wins, even if a later one fits better: with bands 0 to 100
        // and 110 to 130, a cell from 40 to 130 overlaps the first by 60, at least half of its
        // width 90, and goes there.
        if (o > 0 && o >= 0.5 * std::min(bands[i].upper - bands[i].lower, rect.width())) return int(i);
    }
    int best = 0;
    double bestOverlap = -1;
    double bestDistance = std::numeric_limits<double>::max();
    bool sawOverlap = false;
    for (size_t i = 0; i < bands.size(); ++i) {
        const double o = overlap(bands[i]);
        if (o > 0) {
            sawOverlap = true;
            if (o > bestOverlap) {
                best = int(i);
                bestOverlap = o;
            }
        } else if (!sawOverlap) {
            const double distance =
                std::max({0.0, bands[i].lower - rect.midX(), rect.midX() - bands[i].upper});
            if (distance < bestDistance) {
                best = int(i);
                bestDistance = distance;
            }
        }
    }
    return best;
}

std::optional<ExtractedTable> table(const std::vector<TableToken>& tokens) {
    std::vector<std::vector<Cell>> cellRows;
    for (const auto& row : rows(tokens)) {
        auto rowCells = cells(row);
        if (!rowCells.empty()) cellRows.push_back(std::move(rowCells));
    }
    if (cellRows.empty()) return std::nullopt;
    const std::vector<Band> bands = columnBands(cellRows);
    std::vector<QStringList> result;
    result.reserve(cellRows.size());
    for (const auto& row : cellRows) {
        // At least one slot, since `band` answers 0 when there are no bands. Every row gets the
        // same number of slots, and those without a cell stay empty.
        QStringList strings(qsizetype(std::max<size_t>(bands.size(), 1)));
        for (const Cell& cell : row) {
            QString& slot = strings[band(cell.bounds, bands)];
            // Cells sharing a band are joined from left to right, so no text is lost when a row
            // has more cells than there are bands.
            slot = slot.isEmpty() ? cell.text : slot + u' ' + cell.text;
        }
        result.push_back(maskedRow(std::move(strings)));
    }
    return ExtractedTable(std::move(result));
}

} // namespace zentrope::TableExtractor
