/*
 * Gives every UTF-16 unit of a line's joined text its own box and uses that map to narrow a
 * finding from whole pieces to its characters. The constructor appends text and boxes in step, so
 * text_ and boxes_ keep one length and share one index, and then cuts the text at its spaces. A
 * finding made on those pieces returns through characterBounds, which locates its value in the
 * text and unites the boxes of its characters.
 */
#include "PrivateHandoffLineLayout.h"

#include "Graphemes.h"

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {

using platform::Utf16Range;
namespace Lines = PrivateHandoffLineCandidates;

struct Span {
    qsizetype from = 0;
    qsizetype to = 0;
    Rect box;
};

// Gives each character of the UTF-16 run [from, to) an equal share of the width from `left`
// to `right`, as high as `box`.
void share(std::vector<Rect>& boxes, const platform::GraphemeIndex& characters, qsizetype from, qsizetype to,
           double left, double right, const Rect& box) {
    const qsizetype first = characters.characterOffset(from);
    const qsizetype count = characters.characterOffset(to) - first;
    if (count <= 0) return;
    // Four characters between 10 and 30 get 5 each, at 10, 15, 20 and 25; both units of a
    // surrogate pair get the same slot.
    const double width = std::max(right - left, 0.0) / double(count);
    for (qsizetype i = 0; i < count; ++i) {
        const Rect slot(left + width * double(i), box.minY(), width, box.height());
        for (qsizetype unit = characters.utf16Offset(first + i); unit < characters.utf16Offset(first + i + 1); ++unit)
            boxes[size_t(unit)] = slot;
    }
}

// Gives every character of the UTF-16 run [from, to) the whole width from `left` to `right`:
// nothing tells where in a gap between boxes a character lies.
void fill(std::vector<Rect>& boxes, qsizetype from, qsizetype to, double left, double right, const Rect& box) {
    for (qsizetype unit = from; unit < to; ++unit) boxes[size_t(unit)] = Rect(left, box.minY(), std::max(right - left, 0.0), box.height());
}

// Edges are compared with a tolerance because computed floating-point edges can differ in their
// last bits.
bool sameBox(const Rect& a, const Rect& b) {
    constexpr double tolerance = 1e-9;
    return std::abs(a.minX() - b.minX()) < tolerance && std::abs(a.minY() - b.minY()) < tolerance &&
           std::abs(a.maxX() - b.maxX()) < tolerance && std::abs(a.maxY() - b.maxY()) < tolerance;
}

} // namespace

std::vector<Rect> PrivateHandoffLineLayout::characterBoxes(const RecognisedTextLine& fragment) {
    const QString& text = fragment.text;
    std::vector<Rect> boxes(size_t(text.size()), fragment.bounds);
    const std::vector<RecognisedTextLine::Word>& boxed = fragment.characters.empty() ? fragment.words : fragment.characters;
    if (boxed.empty()) return boxes;
    const platform::GraphemeIndex characters(text);
    std::vector<Span> spans;
    for (const RecognisedTextLine::Word& run : boxed) {
        // Runs count characters, not UTF-16 units. A run with an empty box is dropped, and its
        // characters are then covered like a gap.
        const Utf16Range range = characters.utf16Range(run.range.lowerBound, run.range.upperBound);
        if (range.length > 0 && !run.bounds.isEmpty()) spans.push_back({range.location, range.end(), run.bounds});
    }
    std::ranges::sort(spans, {}, &Span::from);
    const Rect& line = fragment.bounds;
    qsizetype at = 0;
    double left = line.minX();
    for (const Span& span : spans) {
        // Of overlapping runs the earlier wins: after [0, 5) a run [3, 8) is skipped whole, and
        // units 5 to 7 are filled as part of the next gap.
        if (span.from < at) continue;
        fill(boxes, at, span.from, left, std::max(left, span.box.minX()), line);
        share(boxes, characters, span.from, span.to, span.box.minX(), span.box.maxX(), span.box);
        at = span.to;
        left = std::max(left, span.box.maxX());
    }
    fill(boxes, at, text.size(), left, std::max(left, line.maxX()), line);
    return boxes;
}

PrivateHandoffLineLayout::PrivateHandoffLineLayout(const std::vector<RecognisedTextLine>& fragments) {
    for (const RecognisedTextLine& fragment : fragments) {
        if (&fragment != &fragments.front()) {
            // The joining space needs a box entry to keep the indexes aligned; a null one adds
            // nothing to a union.
            text_ += u' ';
            boxes_.push_back(Rect::null());
        }
        text_ += fragment.text;
        std::ranges::move(characterBoxes(fragment), std::back_inserter(boxes_));
    }
    qsizetype start = 0;
    // Going one step past the end closes the last piece. Two spaces in a row make an empty piece,
    // so joining the pieces gives back the same text.
    for (qsizetype index = 0; index <= text_.size(); ++index) {
        if (index < text_.size() && text_[index] != u' ') continue;
        const Utf16Range range{start, index - start};
        pieces_.push_back({text_.mid(start, range.length), bounds(range).value_or(Rect::null())});
        start = index + 1;
    }
}

std::optional<Rect> PrivateHandoffLineLayout::bounds(Utf16Range range) const {
    std::optional<Rect> box;
    const qsizetype end = std::min<qsizetype>(range.end(), qsizetype(boxes_.size()));
    for (qsizetype unit = std::max<qsizetype>(range.location, 0); unit < end; ++unit) {
        const Rect& character = boxes_[size_t(unit)];
        if (!character.isNull()) box = box ? box->united(character) : character;
    }
    return box;
}

Rect PrivateHandoffLineLayout::characterBounds(const PrivateHandoffCandidate& candidate) const {
    const QString& value = candidate.value;
    if (value.isEmpty()) return candidate.normalizedBounds;
    const std::vector<Lines::FragmentRange> ranges = Lines::fragmentRanges(pieces_);
    // A value can occur more than once, and the finding's box tells which one is meant: in "42 x
    // 42" boxed at the right, the match at 0 fails the comparison and the one at 5 is taken.
    for (qsizetype at = text_.indexOf(value); at >= 0; at = text_.indexOf(value, at + 1)) {
        const Utf16Range range{at, value.size()};
        const std::optional<Rect> touched = Lines::bounds(range, ranges);
        if (!touched || !sameBox(*touched, candidate.normalizedBounds)) continue;
        if (const std::optional<Rect> own = bounds(range)) return *own;
    }
    return candidate.normalizedBounds;
}

} // namespace zentrope
