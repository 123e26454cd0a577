/*
 * Keeps the lines of one image in reading order and answers two questions about them: where a
 * query occurs, and which text a click or drag covers. The constructor sorts once and the queries
 * only read. Both queries work out a tight rectangle from line and word boxes and pass it through
 * the same padding step, which may leave nothing.
 */
#include "EditorTextIndex.h"

#include "CharacterProperties.h"
#include "FoldedSearch.h"
#include "Graphemes.h"

#include <algorithm>

namespace zentrope {

EditorTextIndex::EditorTextIndex(std::vector<EditorTextLine> lines, Size imageSize)
    : lines_(std::move(lines)), imageSize_(imageSize) {
    // Heights are compared exactly, without a tolerance: treating nearly equal heights as equal
    // would not be transitive, and the sort needs a consistent order. The larger y comes first
    // because the origin is at the bottom.
    std::stable_sort(lines_.begin(), lines_.end(), [](const EditorTextLine& a, const EditorTextLine& b) {
        const double ay = a.bounds().midY();
        const double by = b.bounds().midY();
        if (ay != by) return ay > by;
        return a.bounds().minX() < b.bounds().minX();
    });
}

std::optional<Rect> EditorTextIndex::padded(const Rect& rect) const {
    const Rect image(0, 0, imageSize_.width, imageSize_.height);
    // The order matters: growing comes before rounding to whole pixels, and clipping comes last so
    // that the padding cannot reach beyond the image. A box at (10, 100) of 50 by 20 becomes one
    // at (7, 98) of 56 by 24.
    const Rect result = rect.standardized().insetBy(-paddingWidth, -paddingHeight).integral().intersected(image);
    if (result.isNull() || result.width() < 1 || result.height() < 1) return std::nullopt;
    return result;
}

std::vector<Rect> EditorTextIndex::matches(const QString& query) const {
    const QString needle = platform::trimmedWhitespaceAndNewlines(query);
    std::vector<Rect> result;
    if (needle.isEmpty()) return result;
    for (const EditorTextLine& line : lines_) {
        if (line.text().isEmpty()) continue;
        const auto occurrences = platform::foldedMatches(line.text(), needle);
        if (occurrences.empty()) continue;
        const platform::GraphemeIndex characters(line.text());
        for (const platform::Utf16Range& occurrence : occurrences) {
            // Matches are counted in UTF-16 units, line ranges in whole characters. An e followed
            // by a combining accent is two units but one character, so unconverted offsets would
            // shift every later box.
            const CharacterRange range{characters.characterOffset(occurrence.location),
                                       characters.characterOffset(occurrence.end())};
            if (const auto rect = padded(line.bounds(range))) result.push_back(*rect);
        }
    }
    return result;
}

std::optional<Rect> EditorTextIndex::snappedBounds(const Rect& rect) const {
    const Rect r = rect.standardized();
    // The margin of 2 pixels lets a click without any size, or one just beside a line, still hit
    // it.
    const Rect probe = r.insetBy(-2, -2);
    std::vector<const EditorTextLine*> hits;
    for (const EditorTextLine& line : lines_) {
        if (line.bounds().intersects(probe)) hits.push_back(&line);
    }
    if (hits.empty()) return std::nullopt;

    Rect candidate = Rect::null();
    // Both sides must be below the threshold, measured without the margin: 5 by 5 is a click, 10
    // by 3 is a drag.
    if (r.width() < snapThreshold && r.height() < snapThreshold) {
        const auto area = [](const EditorTextLine* line) { return line->bounds().width() * line->bounds().height(); };
        candidate = (*std::min_element(hits.begin(), hits.end(),
                                       [&](const auto* a, const auto* b) { return area(a) < area(b); }))
                        ->bounds();
    } else {
        for (const EditorTextLine* line : hits) {
            Rect part = Rect::null();
            for (const EditorTextLine::Word& word : line->words()) {
                // Comparing x is enough, since the line's box already meets the probe in height. A
                // word that merely touches the probe's edge is left out.
                if (word.bounds.minX() < probe.maxX() && word.bounds.maxX() > probe.minX()) {
                    part = part.united(word.bounds);
                }
            }
            // Reached for lines without word boxes and also when the drag falls into the space
            // between two words. The line is then cut to the drag's width at its full height.
            if (part.isNull()) {
                const Rect& box = line->bounds();
                const double x = std::max(box.minX(), r.minX());
                // A line hit only through the margin can end before the drag starts, which would
                // make the width negative; it becomes 0 instead.
                part = Rect(x, box.minY(), std::max(std::min(box.maxX(), r.maxX()) - x, 0.0), box.height());
            }
            candidate = candidate.united(part);
        }
    }
    return padded(candidate);
}

} // namespace zentrope
