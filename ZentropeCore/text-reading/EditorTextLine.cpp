/*
 * Places a run of characters of a recognised line on the image. The run is cut out of the box of
 * each word it touches, and the pieces are united. A cut follows estimated glyph widths, or plain
 * character counts when the pitch looks fixed or nothing can be measured. A run that touches no
 * word is placed by count inside the line's own box. Offsets count graphemes while Qt counts
 * UTF-16 units, so they are converted before they reach the text or the layout.
 */
#include "EditorTextLine.h"

#include "Graphemes.h"

#include <QFont>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace zentrope {

namespace {

// Glyph widths are estimated in one proportional font at a large size, so that rounding
// does not disturb the proportions. The pinned family keeps the estimates the same on
// every machine.
const QFont& estimateFont() {
    // Built on first use and not at program start, because Qt needs its application object before
    // fonts can be used.
    static const QFont font = [] {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(100);
        f.setKerning(true);
        return f;
    }();
    return font;
}

// Negative offsets count as 0 and an empty count divides by 1. The upper end is not limited: 15 of
// 12 gives 1.25.
double share(qsizetype offset, qsizetype count) {
    return double(std::max<qsizetype>(offset, 0)) / double(count > 0 ? count : 1);
}

// The part [startShare, endShare) of a box, full height.
Rect part(const Rect& box, double startShare, double endShare) {
    return {box.minX() + startShare * box.width(), box.minY(), std::max(endShare - startShare, 0.0) * box.width(),
            box.height()};
}

} // namespace

bool EditorTextLine::isMonospaced() const {
    double smallest = 0;
    double largest = 0;
    int measured = 0;
    for (const Word& word : words_) {
        const qsizetype count = word.range.count();
        if (count < 3) continue;
        const double width = word.bounds.standardized().width() / double(count);
        // The first measured word sets both extremes, so the initial zeros never enter the
        // comparison.
        smallest = measured == 0 ? width : std::min(smallest, width);
        largest = measured == 0 ? width : std::max(largest, width);
        ++measured;
    }
    // A single word has nothing to be compared with, hence at least two. Widths of 10 and 11.5
    // differ by 1.5, within 0.15 × 11.5 = 1.725; 10 and 12 differ by 2, more than 1.8.
    return measured >= 2 && largest - smallest <= 0.15 * largest;
}

std::optional<std::pair<double, double>> EditorTextLine::shares(QStringView text, qsizetype from, qsizetype to) {
    if (text.isEmpty()) return std::nullopt;
    QTextLayout layout(text.toString(), estimateFont());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Together with the switched-off wrapping, the huge width keeps the whole text on this one
    // line, where cursorToX can find every position.
    if (line.isValid()) line.setLineWidth(std::numeric_limits<int>::max() / 4);
    layout.endLayout();
    if (!line.isValid()) return std::nullopt;
    const double width = line.naturalTextWidth();
    // Written as a negation so that a width that is not a number is turned away as well.
    if (!(width > 0)) return std::nullopt;
    const platform::GraphemeIndex characters(text);
    auto position = [&](qsizetype offset) {
        const qsizetype clamped = std::clamp<qsizetype>(offset, 0, characters.count());
        return line.cursorToX(int(characters.utf16Offset(clamped))) / width;
    };
    return std::pair{position(from), position(to)};
}

Rect EditorTextLine::bounds(const CharacterRange& characters) const {
    const qsizetype a = characters.lowerBound;
    const qsizetype b = characters.upperBound;
    const bool monospaced = isMonospaced();
    const platform::GraphemeIndex index(text_);
    std::optional<Rect> result;
    for (const Word& word : words_) {
        if (!word.range.overlaps(characters)) continue;
        // The offsets become relative to the word: the run [3, 9) over words [0, 6) and [7, 13)
        // gives [3, 6) in the first and [0, 2) in the second.
        const qsizetype s = std::max(word.range.lowerBound, a) - word.range.lowerBound;
        const qsizetype e = std::min(b, word.range.upperBound) - word.range.lowerBound;
        const platform::Utf16Range span =
            index.utf16Range(word.range.lowerBound, word.range.lowerBound + word.range.count());
        const QStringView wordText = QStringView(text_).mid(span.location, span.length);
        const qsizetype n = platform::graphemeCount(wordText);
        const Rect box = word.bounds.standardized();
        std::optional<std::pair<double, double>> measured;
        if (!monospaced) measured = shares(wordText, s, e);
        const auto [from, to] = measured ? *measured : std::pair{share(s, n), share(e, n)};
        const Rect piece = part(box, from, to);
        result = result ? result->united(piece) : piece;
    }
    if (result) return *result;
    // Reached without words, or when the run touches none of them, such as the space between two
    // words.
    const qsizetype n = std::max<qsizetype>(index.count(), 1);
    return part(bounds_.standardized(), share(a, n), share(b, n));
}

} // namespace zentrope
