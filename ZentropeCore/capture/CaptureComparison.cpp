/*
 * Finds where two captures of the same size differ and returns rectangles to mark. `outcome`
 * brings both images to one 32-bit layout, `changeGrid` marks the square cells in which a channel
 * changed by more than the tolerance, and `regions` groups those cells into boxes, turns them into
 * padded rectangles and joins the ones that overlap. Grid rows count from the top of the image,
 * the rectangles from its bottom; `pixelRect` is where one becomes the other. `compare` does the
 * work in the background and reports on the main thread.
 */
#include "CaptureComparison.h"

#include "Dispatch.h"
#include "ImageSizeLimits.h"
#include "ZentropeLocalisation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QSysInfo>

namespace zentrope {

namespace {

// The size limits every decoded image of the system keeps to.
bool withinLimits(const QImage& image) { return ImageSizeLimits::isRenderable(image.size()); }

// 32-bit layouts whose bytes mean the same channels in the same order once premultiplied: in
// the first family B, G, R, A in memory (on little-endian machines), in the second R, G, B, A.
// Opaque formats store 0xff as alpha, so they compare like their premultiplied sibling.
enum class Layout { none, argb, rgba };

// ARGB32 and RGBA8888 without premultiplication fall under `none`: their colour bytes mean
// something else wherever alpha is below 255, so such images have to be converted first.
Layout layoutOf(QImage::Format format) {
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return Layout::argb;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return Layout::rgba;
    default:
        return Layout::none;
    }
}

// `none` would give the RGBA format too, but `rgbaPixels` settles on a real layout before it asks.
QImage::Format premultipliedFormat(Layout layout) {
    return layout == Layout::argb ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGBA8888_Premultiplied;
}

// How the bytes of one pixel row are read. Opaque layouts may carry anything in their padding
// byte (screen grabs often leave it zero), so their alpha reads as 255 whatever is stored.
struct RowReading {
    bool beforeOpaque = false;
    bool afterOpaque = false;
    // Offset within the four bytes of a pixel, 0 to 3.
    int alphaByte = 3;
};

bool isOpaque(QImage::Format format) { return format == QImage::Format_RGB32 || format == QImage::Format_RGBX8888; }

int alphaByteOf(Layout layout) {
    // 0xAARRGGBB words keep alpha in their last byte on little-endian machines only.
    if (layout == Layout::argb && QSysInfo::ByteOrder == QSysInfo::BigEndian) return 0;
    // The RGBA8888 formats are defined byte by byte, so their alpha comes last on every machine.
    return 3;
}

// Whether some channel in the run differs by more than the tolerance; a difference equal to it is
// no change. The quick byte comparison holds only if both sides read alpha alike: with a stored 0
// in both, an opaque image reads 255 and one with alpha reads 0, so equal bytes can still be a
// change.
bool cellRunDiffers(const uchar* a, const uchar* b, int pixels, const RowReading& reading) {
    if (reading.beforeOpaque == reading.afterOpaque && std::memcmp(a, b, std::size_t(pixels) * 4) == 0) return false;
    for (int p = 0; p < pixels * 4; p += 4) {
        for (int c = 0; c < 4; ++c) {
            const bool alpha = c == reading.alphaByte;
            const int va = alpha && reading.beforeOpaque ? 255 : a[p + c];
            const int vb = alpha && reading.afterOpaque ? 255 : b[p + c];
            if (std::abs(va - vb) > CaptureComparison::channelTolerance) return true;
        }
    }
    return false;
}

// Marks the changed cells of one pixel row; a cell already known to have changed is skipped.
void markRow(const uchar* a, const uchar* b, int width, int cellRow, const RowReading& reading,
             CaptureChangeGrid& grid) {
    constexpr int cell = CaptureComparison::cellSize;
    for (int column = 0; column < grid.columns; ++column) {
        const std::size_t index = std::size_t(cellRow) * grid.columns + column;
        if (grid.cells[index]) continue;
        const int x = column * cell;
        // The last column can be narrower than a cell, and reading a full one would run past the
        // row. With cells of 8 pixels and a width of 20, column 2 starts at 16 and has 4 pixels.
        if (cellRunDiffers(a + x * 4, b + x * 4, std::min(cell, width - x), reading)) grid.cells[index] = true;
    }
}

// One separable pass of the dilation: `value(line, i)` reads and `set` writes the cells along
// lines of `length`; a running sum over the window [i - radius, i + radius] keeps it linear.
template <typename Read, typename Write>
void dilateLines(int lines, int length, int radius, Read value, Write set) {
    // `sums[i]` counts the set cells before i, so a window holds `sums[high + 1] - sums[low]` of
    // them. With five cells, only cell 2 set and radius 1, the sums are 0 0 0 1 1 1: cell 1 gets 1
    // - 0 and is set, cell 4 gets 1 - 1 and is not. The buffer serves all lines, as its first
    // entry stays 0 and the rest is rewritten.
    std::vector<int> sums(std::size_t(length) + 1);
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < length; ++i) sums[std::size_t(i) + 1] = sums[std::size_t(i)] + (value(line, i) ? 1 : 0);
        for (int i = 0; i < length; ++i) {
            const int low = std::max(0, i - radius);
            const int high = std::min(length - 1, i + radius);
            set(line, i, sums[std::size_t(high) + 1] - sums[std::size_t(low)] > 0);
        }
    }
}

// Gives every dilated cell reachable from `start` (8-neighbourhood) the label and returns the
// box of the group's originally changed cells.
CaptureComparison::CellBox floodGroup(const CaptureChangeGrid& grid, const std::vector<bool>& dilated,
                                      std::vector<int>& labels, int start, int label) {
    const int columns = grid.columns;
    // Starts inside out, so that the first changed cell sets all four sides. Each group has such a
    // cell, because dilated cells only arise around one and are connected to it.
    CaptureComparison::CellBox box{columns, grid.rows, -1, -1};
    std::vector<int> stack{start};
    labels[std::size_t(start)] = label;
    while (!stack.empty()) {
        const int index = stack.back();
        stack.pop_back();
        const int column = index % columns;
        const int row = index / columns;
        // Cells added by the dilation connect the group but do not widen its box, so a larger
        // radius leaves no extra margin around a change.
        if (grid.cells[std::size_t(index)]) {
            box.minColumn = std::min(box.minColumn, column);
            box.minRow = std::min(box.minRow, row);
            box.maxColumn = std::max(box.maxColumn, column);
            box.maxRow = std::max(box.maxRow, row);
        }
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int c = column + dx;
                const int r = row + dy;
                // Must come before the index is worked out: column -1 of row 2 would otherwise
                // turn into the last cell of row 1.
                if (c < 0 || r < 0 || c >= columns || r >= grid.rows) continue;
                const int neighbour = r * columns + c;
                if (!dilated[std::size_t(neighbour)] || labels[std::size_t(neighbour)] >= 0) continue;
                // Labelled when pushed, not when popped, so a cell enters the stack only once even
                // if several neighbours reach it.
                labels[std::size_t(neighbour)] = label;
                stack.push_back(neighbour);
            }
        }
    }
    return box;
}

} // namespace

// Negative sizes become 0 and pairs outside the grid are dropped. `cells` takes its size from the
// members `columns` and `rows`, so both have to be declared before it.
CaptureChangeGrid::CaptureChangeGrid(int columns_, int rows_, const std::vector<std::pair<int, int>>& changed)
    : columns(std::max(columns_, 0)), rows(std::max(rows_, 0)), cells(std::size_t(columns) * std::size_t(rows)) {
    for (const auto& [column, row] : changed)
        if (column >= 0 && column < columns && row >= 0 && row < rows) cells[std::size_t(row) * columns + column] = true;
}

void CaptureComparison::compare(ImageRef before, ImageRef after, std::function<void(Outcome)> completion) {
    platform::globalAsync(
        [before = std::move(before), after = std::move(after), completion = std::move(completion)]() mutable {
            // A missing image ends as a failure, so the completion still gets its answer.
            Outcome result = (before && after) ? outcome(*before, *after) : Outcome::failed();
            platform::mainAsync([completion = std::move(completion), result = std::move(result)]() mutable {
                if (completion) completion(std::move(result));
            });
        },
        platform::QualityOfService::userInitiated);
}

// The size is checked first: one null image beside a real one counts as a size mismatch, while two
// null images have equal sizes and fail in `rgbaPixels`.
CaptureComparison::Outcome CaptureComparison::outcome(const QImage& before, const QImage& after) {
    if (before.width() != after.width() || before.height() != after.height()) return Outcome::sizeMismatch();
    const std::optional<QImage> beforePixels = rgbaPixels(before);
    if (!beforePixels) return Outcome::failed();
    // The second image follows the layout chosen for the first, because `changeGrid` compares
    // bytes only within one layout.
    const std::optional<QImage> afterPixels = rgbaPixels(after, *beforePixels);
    if (!afterPixels) return Outcome::failed();
    const CaptureChangeGrid grid = changeGrid(*beforePixels, *afterPixels);
    std::vector<Rect> found = regions(grid, Size{double(before.width()), double(before.height())});
    if (found.empty()) return Outcome::unchanged();
    return Outcome::changed(std::move(found));
}

QString CaptureComparison::notice(const Outcome& outcome) {
    switch (outcome.kind) {
    case Outcome::Kind::changed:
        return LF(QStringLiteral("Changes found: %1$ld"), qlonglong(outcome.regions.size()));
    case Outcome::Kind::unchanged:
        return L(QStringLiteral("No changes since the last capture of this area."));
    case Outcome::Kind::sizeMismatch:
        return L(QStringLiteral("This area is a different size now, so it could not be compared."));
    case Outcome::Kind::failed:
        break;
    }
    // Reached for `failed`. The switch has no default, so that a compiler can point out a kind
    // that was added but not handled.
    return L(QStringLiteral("Zentrope could not compare these captures."));
}

std::optional<QImage> CaptureComparison::rgbaPixels(const QImage& image, const QImage& like) {
    if (image.isNull() || !withinLimits(image)) return std::nullopt;
    // The layout of `like` comes first, then the image's own, then RGBA. If the first capture is
    // RGB32, a second one in RGBA8888 is converted to ARGB32_Premultiplied; with no usable `like`,
    // an RGB32 image stays as it is.
    const Layout wanted = layoutOf(like.format()) != Layout::none ? layoutOf(like.format())
                          : layoutOf(image.format()) != Layout::none ? layoutOf(image.format())
                                                                     : Layout::rgba;
    // Already in the wanted layout: share the pixels instead of copying them.
    if (layoutOf(image.format()) == wanted) return image;
    QImage converted = image.convertToFormat(premultipliedFormat(wanted));
    if (converted.isNull()) return std::nullopt;
    return converted;
}

CaptureChangeGrid CaptureComparison::changeGrid(const QImage& before, const QImage& after) {
    const int width = before.width();
    const int height = before.height();
    // Rounded up, so that a remainder at the right or lower edge gets a cell of its own: 20 pixels
    // in cells of 8 make 3.
    CaptureChangeGrid grid((width + cellSize - 1) / cellSize, (height + cellSize - 1) / cellSize);
    const bool comparable = width > 0 && height > 0 && after.size() == before.size() && before.depth() == 32 &&
                            after.depth() == 32 && layoutOf(before.format()) != Layout::none &&
                            layoutOf(before.format()) == layoutOf(after.format());
    // Images that cannot be compared give a grid without marks, which looks the same as no change.
    // Callers therefore pass both through `rgbaPixels` first, as `outcome` does.
    if (!comparable) return grid;
    const RowReading reading{isOpaque(before.format()), isOpaque(after.format()), alphaByteOf(layoutOf(before.format()))};
    // Equal bytes mean equal pixels only when both images read their alpha the same way.
    const bool sameReading = reading.beforeOpaque == reading.afterOpaque;
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        const uchar* a = before.constScanLine(y);
        const uchar* b = after.constScanLine(y);
        // Most of the work is saved here when few rows changed. Only the bytes of the pixels are
        // compared, since a scan line may be longer than its pixels.
        if (sameReading && std::memcmp(a, b, rowBytes) == 0) continue;
        markRow(a, b, width, y / cellSize, reading, grid);
    }
    return grid;
}

std::vector<Rect> CaptureComparison::regions(const CaptureChangeGrid& grid, Size imageSize) {
    if (std::find(grid.cells.begin(), grid.cells.end(), true) == grid.cells.end()) return {};
    // Too many boxes are reduced by grouping more widely, with radius 1, 2, 4 and so on, each time
    // from the original grid. The limit is tested before doubling, so the last radius can exceed
    // it if it is no power of two, and more than `maximumMarkers` boxes can remain.
    int radius = 1;
    std::vector<CellBox> boxes = cellBoxes(grid, radius);
    while (int(boxes.size()) > maximumMarkers && radius < maximumGroupingRadius) {
        radius *= 2;
        boxes = cellBoxes(grid, radius);
    }
    std::vector<Rect> rects;
    rects.reserve(boxes.size());
    for (const CellBox& box : boxes) {
        const Rect rect = pixelRect(box, imageSize);
        if (!rect.isEmpty()) rects.push_back(rect);
    }
    // Padding can make neighbouring rectangles overlap even though their groups were separate.
    rects = merged(std::move(rects));
    // With y pointing up, the larger `maxY` is higher in the image: the order is top to bottom,
    // then left to right.
    std::stable_sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) {
        if (a.maxY() != b.maxY()) return a.maxY() > b.maxY();
        return a.minX() < b.minX();
    });
    return rects;
}

// Changed cells share a box if their dilated squares touch, also at a corner. With radius 1,
// changes in columns 0 and 3 of a row grow to 0–1 and 2–4 and become one group; with columns 0 and
// 4 a gap remains at column 2. The label of a group is the index of its box, and -1 means not
// visited yet.
std::vector<CaptureComparison::CellBox> CaptureComparison::cellBoxes(const CaptureChangeGrid& grid, int radius) {
    if (grid.columns == 0 || grid.rows == 0) return {};
    const std::vector<bool> grown = dilated(grid.cells, grid.columns, grid.rows, radius);
    std::vector<int> labels(grown.size(), -1);
    std::vector<CellBox> boxes;
    for (int index = 0; index < int(grown.size()); ++index) {
        if (!grown[std::size_t(index)] || labels[std::size_t(index)] >= 0) continue;
        boxes.push_back(floodGroup(grid, grown, labels, index, int(boxes.size())));
    }
    return boxes;
}

// Sets every cell within `radius` columns and rows of a set one. The square is made in two passes,
// first along the rows, then along the columns of that result, which also fills the corners. A
// radius below 1 or sizes that do not fit return the cells as they came.
std::vector<bool> CaptureComparison::dilated(const std::vector<bool>& cells, int columns, int rows, int radius) {
    if (radius < 1 || columns <= 0 || rows <= 0 || cells.size() != std::size_t(columns) * std::size_t(rows))
        return cells;
    std::vector<bool> across(cells.size());
    dilateLines(
        rows, columns, radius, [&](int row, int column) { return cells[std::size_t(row) * columns + column]; },
        [&](int row, int column, bool on) { across[std::size_t(row) * columns + column] = on; });
    std::vector<bool> result(cells.size());
    dilateLines(
        columns, rows, radius, [&](int column, int row) { return across[std::size_t(row) * columns + column]; },
        [&](int column, int row, bool on) { result[std::size_t(row) * columns + column] = on; });
    return result;
}

// `top` and `bottomOffset` are both distances from the upper edge of the image, to the lower and
// the upper side of the box. With cells of 8 and an image 20 high, a box in row 0 has 8 and 0,
// which gives a rectangle from y 12 to 20, at the top when y points up. The upper limits keep
// partial cells at the edges inside the image.
Rect CaptureComparison::pixelRect(const CellBox& box, Size imageSize) {
    const double width = imageSize.width;
    const double height = imageSize.height;
    const double left = double(box.minColumn) * cellSize;
    const double right = std::min(double(box.maxColumn + 1) * cellSize, width);
    const double top = std::min(double(box.maxRow + 1) * cellSize, height);
    const double bottomOffset = double(box.minRow) * cellSize;
    const Rect rect(left, height - top, right - left, top - bottomOffset);
    // Clipped after padding, as the padding of a box at the edge reaches beyond the image.
    return rect.insetBy(-markerPadding, -markerPadding).intersected(Rect(0, 0, width, height)).integral();
}

// Joins overlapping rectangles until none are left. The search starts again after each union,
// because the larger rectangle may now meet one that was passed over before. Each union removes an
// entry, so the loop ends.
std::vector<Rect> CaptureComparison::merged(std::vector<Rect> rects) {
    bool joined = true;
    while (joined && rects.size() > 1) {
        joined = false;
        for (std::size_t i = 0; i < rects.size() && !joined; ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                if (!rects[i].intersects(rects[j])) continue;
                rects[i] = rects[i].united(rects[j]);
                rects.erase(rects.begin() + std::ptrdiff_t(j));
                joined = true;
                break;
            }
        }
    }
    return rects;
}

} // namespace zentrope
