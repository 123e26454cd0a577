#pragma once

#include "Geometry.h"
#include "ImageRef.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zentrope {

// Which 8 by 8 pixel cells of an image changed: row-major, row 0 at the top of the image.
struct CaptureChangeGrid {
    int columns = 0;
    int rows = 0;
    std::vector<bool> cells;

    CaptureChangeGrid() = default;
    // Negative sizes count as 0; (column, row) pairs outside the grid are ignored.
    CaptureChangeGrid(int columns, int rows, const std::vector<std::pair<int, int>>& changed = {});

    bool isChanged(int column, int row) const { return cells[std::size_t(row) * columns + column]; }

    friend bool operator==(const CaptureChangeGrid&, const CaptureChangeGrid&) = default;
};

// What changed between two captures of one area, as padded rectangles in image pixels ready to
// be drawn as markers. Stateless; every call works on its own buffers.
class CaptureComparison {
public:
    static constexpr int cellSize = 8;
    static constexpr int channelTolerance = 24;
    static constexpr double markerPadding = 6.0;
    static constexpr int maximumMarkers = 40;
    static constexpr int maximumGroupingRadius = 16;

    struct Outcome {
        enum class Kind { changed, unchanged, sizeMismatch, failed };
        Kind kind = Kind::unchanged;
        // Changed regions in image pixels (origin at the bottom left), top to bottom then left
        // to right; empty unless the kind is changed.
        std::vector<Rect> regions;

        static Outcome changed(std::vector<Rect> regions) { return {Kind::changed, std::move(regions)}; }
        static Outcome unchanged() { return {Kind::unchanged, {}}; }
        static Outcome sizeMismatch() { return {Kind::sizeMismatch, {}}; }
        static Outcome failed() { return {Kind::failed, {}}; }

        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    // Inclusive cell indices, rows counted from the top.
    struct CellBox {
        int minColumn = 0;
        int minRow = 0;
        int maxColumn = 0;
        int maxRow = 0;
        friend bool operator==(const CellBox&, const CellBox&) = default;
    };

    CaptureComparison() = delete;

    // Computes the outcome on a global queue and delivers it once on the main queue. The
    // images are kept alive until the work is done.
    static void compare(ImageRef before, ImageRef after, std::function<void(Outcome)> completion);
    // The computation itself; any thread.
    static Outcome outcome(const QImage& before, const QImage& after);
    // The sentence the user sees for an outcome.
    static QString notice(const Outcome& outcome);

    // The steps, open for tests.

    // The image as 32-bit premultiplied pixels in the byte layout `like` uses when `like` is one
    // (so two captures in one layout are compared without a copy), else RGBA premultiplied;
    // none when the image is outside the size limits or cannot be converted.
    static std::optional<QImage> rgbaPixels(const QImage& image, const QImage& like = {});
    // Both images must share a size and a 32-bit layout; otherwise every cell reads unchanged.
    static CaptureChangeGrid changeGrid(const QImage& before, const QImage& after);
    static std::vector<Rect> regions(const CaptureChangeGrid& grid, Size imageSize);
    static std::vector<CellBox> cellBoxes(const CaptureChangeGrid& grid, int radius);
    static std::vector<bool> dilated(const std::vector<bool>& cells, int columns, int rows, int radius);
    static Rect pixelRect(const CellBox& box, Size imageSize);
    static std::vector<Rect> merged(std::vector<Rect> rects);
};

} // namespace zentrope
