#pragma once

#include <QImage>

#include <cstdint>
#include <optional>
#include <vector>

namespace zentrope {

// A frame of a scrolling capture reduced to grey levels and squeezed to at most 64 columns, so
// that comparing frames costs little whatever the display's width. Squeezed, the lines of a
// log or a numbered listing look alike; so each row also keeps a hash of its pixels, which
// tells a row that truly reappears from one that only looks like it. Rows are stored from the
// frame's bottom upwards: row 0 is the frame's bottom pixel row, and every row number below
// counts from the bottom. When the content moved up by d rows between a previous and a new
// frame, previous row r shows what new row r + d shows.
class ScrollingFrameFingerprint {
public:
    static constexpr int maximumColumns = 64;

    // None for an empty image.
    static std::optional<ScrollingFrameFingerprint> make(const QImage& image);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    // How many rows the content moved up from this (previous) frame to the new one; 0 when it
    // did not move, none when no displacement matches. `expected` steers a near choice towards it.
    std::optional<int> displacement(const ScrollingFrameFingerprint& next, std::optional<int> expected) const;
    // Whether the new frame agrees with a movement of `rows` (a hint that was not measured).
    bool isConsistent(const ScrollingFrameFingerprint& next, int rows) const;
    // Whether the rows both frames share after a movement of `rows` show the same pixels row for
    // row, but for rows at the same place in both (a toolbar), a block or two that changed in
    // place (a caret, a highlight) and lines drawn a row off (a place that rounds the other way):
    // a seam that can be trusted.
    bool matchesRowForRow(const ScrollingFrameFingerprint& next, int rows) const;
    // How many rows at the bottom edge stayed where they were between this frame and the next, at
    // most `limit`: a view's border, scroll arrow or bottom margin under the content that moves.
    int fixedBottomRows(const ScrollingFrameFingerprint& next, int limit) const;
    // The top row, counted from the frame's top, of a band at the bottom of the viewport that
    // stayed put while the content moved by `rows` (a sticky footer); none when there is none.
    std::optional<int> fixedOverlayTop(const ScrollingFrameFingerprint& next, int rows) const;

    // The rows, counted from the frame's top, from the first to the last whose pixels within the
    // band changed between this frame and the next one of the same size; none when none did.
    struct RowSpan {
        int top = 0;
        int bottom = 0; // inclusive
        int height() const { return bottom - top + 1; }
        friend bool operator==(const RowSpan&, const RowSpan&) = default;
    };
    std::optional<RowSpan> changedRows(const ScrollingFrameFingerprint& next) const;
    // The rows, counted from the frame's top, from the first to the last that moved up by `rows`
    // between this frame and the next (rows that only changed, a title bar repainted on
    // activation, are not among them), as far down as the view showed them before; none when none did.
    std::optional<RowSpan> movedRows(const ScrollingFrameFingerprint& next, int rows) const;
    // The columns of a view whose pixels moved up by `rows` from `before` to `after` (frames of the
    // same size), short of any column within `limit` of the left or right edge that did not (a
    // scroll bar's thumb, which moves its own way), and short of any column within three times
    // `limit` that stood still, with the unmoved columns beside it (a scroll bar left of a side
    // panel's handle). `top` and `bottom` hold the first and last column.
    static RowSpan columnsMovingWith(const QImage& before, const QImage& after, int rows, int limit);
    // The columns of `before` and `after` (images of the same size) between the stretches at
    // either side, at least `wide` columns each, in which no pixel changed; all columns where
    // there are none. As a QRect of the images' columns and all their rows.
    static QRect changedColumns(const QImage& before, const QImage& after, int wide);
    // The span grown by the rows next to it that moved with the content by `rows`: rows of a
    // view that look the same before and after a step (the tops of a first line's letters).
    RowSpan movedWith(const ScrollingFrameFingerprint& next, RowSpan span, int rows) const;

    // Frames differ when more than 0.2 % of their fingerprints' grey levels changed by 13 or more.
    bool differsFrom(const ScrollingFrameFingerprint& other) const;

    friend bool operator==(const ScrollingFrameFingerprint&, const ScrollingFrameFingerprint&) = default;

private:
    ScrollingFrameFingerprint(int width, int height)
        : width_(width), height_(height), bytes_(std::size_t(width) * height), hashes_(std::size_t(height)) {}

    const std::uint8_t* row(int r) const { return bytes_.data() + std::size_t(r) * width_; }
    bool hasSameSize(const ScrollingFrameFingerprint& other) const {
        return width_ == other.width_ && height_ == other.height_;
    }
    // The columns inside the side margins that the comparisons look at.
    struct Band {
        int first = 0;
        int count = 1;
    };
    Band band() const;
    int rowDifference(const std::uint8_t* a, const std::uint8_t* b, Band band) const;
    // The displacement chosen from the squeezed rows, checked against the rows' pixels: where
    // another displacement shows clearly more rows again exactly, that one; none when no
    // displacement shows rows again and look-alike rows match at several.
    static std::optional<int> exactly(int chosen, const std::vector<std::pair<int, double>>& agreements);
    // Rows that show the same in both frames at the same place (a toolbar, a fixed header).
    std::vector<bool> staticRows(const ScrollingFrameFingerprint& next, Band band) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bytes_;
    // Per row, stored like the bytes, a hash of the pixels from the left edge to the band's end.
    std::vector<std::uint64_t> hashes_;
};

} // namespace zentrope
