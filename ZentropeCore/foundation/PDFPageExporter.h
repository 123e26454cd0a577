#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>
#include <vector>

namespace zentrope {

// An image as a multi-page PDF. Tall images are cut into pages 1.414 times as high as wide; each
// cut moves up to a uniform pixel row near the end of its page, when there is one, so that a cut
// falls between lines of text rather than through them.
namespace PDFPageExporter {

inline constexpr double pageAspect = 1.414;
// The part of a page, at its bottom, searched for a uniform row.
inline constexpr double breakSearchFraction = 0.15;

// Pixel rows lower..<upper, counted from the top of the image.
struct RowRange {
    int lower = 0;
    int upper = 0;
    int count() const { return upper - lower; }
    bool operator==(const RowRange&) const = default;
};

// width × 1.414, halves rounded away from zero, at least 1.
int pageHeight(int width);

// The pages' row ranges: contiguous, from row 0 to the image height, none empty. An image
// without pixels has no pages.
std::vector<RowRange> pageRows(const QImage& image);

// Searches the rows from the bottom up for one whose pixels are all exactly equal, and returns
// the row below it (where the next page starts); none when no row of the window is uniform or
// the window cannot be read.
std::optional<int> blankRowBreak(const QImage& image, RowRange rows);

// The whole PDF, one page per range, each page (width / s) × (rows / s) points with
// s = max(scale, 1); none when any page cannot be made.
std::optional<QByteArray> data(const QImage& image, double scale);

} // namespace PDFPageExporter

} // namespace zentrope
