#pragma once

#include "StepGuide.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace zentrope::StepGuidePDF {

// Points.
inline constexpr QSizeF a4{595, 842};
inline constexpr QSizeF usLetter{612, 792};
inline constexpr double margin = 48;
inline constexpr double badgeSize = 26;
inline constexpr double captionInset = 10;
inline constexpr double headerGap = 12;
inline constexpr double stepGap = 28;

// One page's part of a picture too tall for a page: the page, where it lands, and which of the
// picture's points (from its top) it shows.
struct PictureSlice {
    int page = 0;
    QRectF image;
    double fromTop = 0;
    double height = 0;
    bool operator==(const PictureSlice&) const = default;
};

// Where one step lands; rectangles in page points with the origin at the page's bottom left.
// A picture that a page could show only much smaller than its column's width allows (a
// scrolling capture) runs on over the next pages in `slices`, `image` being its first.
struct Placement {
    int page = 0;
    QRectF header;
    QRectF image;
    std::vector<PictureSlice> slices;
    bool operator==(const Placement&) const = default;
};

// Letter where the system locale measures in US units, A4 otherwise; read at every call.
QSizeF defaultPageSize();

// One placement per step. A step moves to a new page exactly when the rest of the page would
// show its picture smaller than a fresh page would; pictures are only shrunk.
std::vector<Placement> layout(const StepGuide& guide, QSizeF pageSize);

// The PDF's bytes (title and creator set), or none when no PDF could be made.
std::optional<QByteArray> data(const StepGuide& guide, QSizeF pageSize);

} // namespace zentrope::StepGuidePDF
