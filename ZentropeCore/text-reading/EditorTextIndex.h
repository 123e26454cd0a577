#pragma once

#include "EditorTextLine.h"
#include "Geometry.h"

#include <optional>
#include <vector>

namespace zentrope {

// The recognised text of one image, in image pixels with the origin at the bottom left. It
// finds where a query occurs and which text lies under a clicked or dragged rectangle.
// Immutable once built; safe to hand between threads.
class EditorTextIndex {
public:
    // Every rectangle handed out grows by this much on each side.
    static constexpr double paddingWidth = 3;
    static constexpr double paddingHeight = 2;
    // A rectangle narrower and lower than this is a click, not a drag.
    static constexpr double snapThreshold = 6;

    EditorTextIndex() = default;
    // Puts the lines in reading order: top to bottom, and left to right on equal heights.
    EditorTextIndex(std::vector<EditorTextLine> lines, Size imageSize);

    const std::vector<EditorTextLine>& lines() const { return lines_; }
    const Size& imageSize() const { return imageSize_; }

    // One padded rectangle per occurrence of the trimmed query, ignoring case and accents,
    // line after line and left to right; occurrences never overlap.
    std::vector<Rect> matches(const QString& query) const;

    // The text under a rectangle: for a click the smallest line under it, for a drag the words
    // it crosses (or the part of a line without word boxes). None when no text lies there.
    std::optional<Rect> snappedBounds(const Rect& rect) const;

    friend bool operator==(const EditorTextIndex&, const EditorTextIndex&) = default;

private:
    // Pads a rectangle, snaps it to whole pixels and clips it to the image; none when less
    // than a pixel is left.
    std::optional<Rect> padded(const Rect& rect) const;

    std::vector<EditorTextLine> lines_;
    Size imageSize_;
};

} // namespace zentrope
