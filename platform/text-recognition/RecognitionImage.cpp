#include "RecognitionImage.h"

#include "RegionPolarity.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <numeric>

namespace zentrope::platform {

namespace {

using Histogram = std::array<qint64, 256>;

Histogram histogram(const QImage& grey)
{
    Histogram counts{};
    const int width = grey.width();
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < width; ++x)
            ++counts[row[x]];
    }
    return counts;
}

// The grey level below which `share` of the pixels lie.
int percentile(const Histogram& counts, qint64 total, double share)
{
    const qint64 wanted = qint64(share * double(total));
    qint64 seen = 0;
    for (int level = 0; level < 256; ++level) {
        seen += counts[level];
        if (seen > wanted)
            return level;
    }
    return 255;
}

// Stretches the grey levels between the darkest and lightest percent to the full range.
std::array<std::uint8_t, 256> contrastTable(const Histogram& counts)
{
    const qint64 total = std::accumulate(counts.begin(), counts.end(), qint64(0));
    int low = percentile(counts, total, 0.01);
    int high = percentile(counts, total, 0.99);
    // Text on less than a hundredth of the image (a line on an empty window) lies outside the
    // percentiles, which then both fall on the ground or on two grounds close in level (a light
    // grey window on a white desktop): stretched between them, the text and a ground would both
    // turn black. The darkest and lightest levels present span it.
    constexpr int leastContrast = 64;
    if (high - low < leastContrast) {
        low = int(std::find_if(counts.begin(), counts.end(), [](qint64 n) { return n > 0; }) - counts.begin());
        high = 255 - int(std::find_if(counts.rbegin(), counts.rend(), [](qint64 n) { return n > 0; }) - counts.rbegin());
    }
    high = std::max(high, low + 1);
    std::array<std::uint8_t, 256> table{};
    for (int level = 0; level < 256; ++level)
        table[size_t(level)] = std::uint8_t(std::clamp((level - low) * 255 / (high - low), 0, 255));
    return table;
}

// The levels of a block of text: stretched between its own ink and ground, and turned when its
// ground is the darker side. A line of text is mostly ground, whatever its size or weight, so
// the ground is the side of the range its median lies on. Decided on the block, not on regions
// of the image, so that the strokes of large letters are never taken for a dark ground.
std::array<std::uint8_t, 256> blockTable(const QImage& grey)
{
    const Histogram counts = histogram(grey);
    const qint64 total = qint64(grey.width()) * grey.height();
    auto table = contrastTable(counts);
    const int low = percentile(counts, total, 0.01);
    const int high = percentile(counts, total, 0.99);
    const int median = percentile(counts, total, 0.5);
    if (median - low < high - median)
        for (auto& level : table)
            level = std::uint8_t(255 - level);
    return table;
}

bool isIdentity(const std::array<std::uint8_t, 256>& table)
{
    for (int level = 0; level < 256; ++level)
        if (table[size_t(level)] != level)
            return false;
    return true;
}

// Pixels darker than this are ink once the image is prepared.
constexpr int inkLevel = 128;

// Cells of the layout image whose levels span less than this are no ink, however dark: a
// gradient or a shadow of the desktop that the stretch left near the ink level, or the inside
// of a thick stroke, whose edges are ink anyway.
constexpr int flatRange = 40;
constexpr int cellSize = 4;

void clearFlatCells(QImage& grey)
{
    const int width = grey.width(), height = grey.height();
    std::array<uchar*, cellSize> rows{};
    for (int top = 0; top < height; top += cellSize) {
        const int bottom = std::min(top + cellSize, height);
        for (int y = top; y < bottom; ++y)
            rows[size_t(y - top)] = grey.scanLine(y);
        for (int left = 0; left < width; left += cellSize) {
            const int right = std::min(left + cellSize, width);
            int darkest = 255, lightest = 0;
            for (int y = top; y < bottom; ++y) {
                const auto [low, high] = std::minmax_element(rows[size_t(y - top)] + left, rows[size_t(y - top)] + right);
                darkest = std::min<int>(darkest, *low);
                lightest = std::max<int>(lightest, *high);
            }
            if (darkest < inkLevel && lightest - darkest < flatRange)
                for (int y = top; y < bottom; ++y)
                    std::fill(rows[size_t(y - top)] + left, rows[size_t(y - top)] + right, uchar(255));
        }
    }
}

// Faint text on a light ground (a setting's hint in light grey, a caption, a placeholder) is ink
// too, though the stretch between the image's darkest and lightest levels leaves its strokes
// above the ink level wherever darker text is on screen: where the ground nearby is light, what
// lies this far below it counts as ink. The ground is the lightest level of a pixel's cell and
// the cells around it.
constexpr int faintInkDepth = 80;

// The level below which each cell's pixels are ink, by rows of cells: the ink level, or on a
// light ground the level `faintInkDepth` below it. Empty when that makes no pixel ink that was
// not already.
std::vector<int> inkLevels(const QImage& grey)
{
    const int width = grey.width(), height = grey.height();
    const int columns = (width + cellSize - 1) / cellSize, rows = (height + cellSize - 1) / cellSize;
    std::vector<int> lightest(size_t(columns) * size_t(rows), 0);
    for (int y = 0; y < height; ++y) {
        const uchar* row = grey.constScanLine(y);
        int* cells = lightest.data() + size_t(y / cellSize) * size_t(columns);
        for (int x = 0; x < width; ++x)
            cells[x / cellSize] = std::max<int>(cells[x / cellSize], row[x]);
    }
    std::vector<int> levels(lightest.size(), inkLevel);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            int ground = 0;
            for (int nr = std::max(r - 1, 0); nr <= std::min(r + 1, rows - 1); ++nr)
                for (int nc = std::max(c - 1, 0); nc <= std::min(c + 1, columns - 1); ++nc)
                    ground = std::max(ground, lightest[size_t(nr) * size_t(columns) + size_t(nc)]);
            levels[size_t(r) * size_t(columns) + size_t(c)] = std::max(inkLevel, ground - faintInkDepth);
        }
    for (int y = 0; y < height; ++y) {
        const uchar* row = grey.constScanLine(y);
        const int* cells = levels.data() + size_t(y / cellSize) * size_t(columns);
        for (int x = 0; x < width; ++x)
            if (row[x] >= inkLevel && row[x] < cells[x / cellSize])
                return levels;
    }
    return {};
}

// Moves the levels of every cell so that its own ink level (inkLevels) falls on the ink level,
// keeping their order.
void deepenFaintInk(QImage& grey, const std::vector<int>& levels)
{
    const int width = grey.width(), height = grey.height();
    const int columns = (width + cellSize - 1) / cellSize;
    for (int y = 0; y < height; ++y) {
        uchar* row = grey.scanLine(y);
        const int* cells = levels.data() + size_t(y / cellSize) * size_t(columns);
        for (int left = 0; left < width; left += cellSize) {
            const int level = cells[left / cellSize];
            if (level <= inkLevel)
                continue;
            for (int x = left; x < std::min(left + cellSize, width); ++x) {
                const int v = row[x];
                row[x] = uchar(v < level ? v * inkLevel / level : inkLevel + (v - level) * (255 - inkLevel) / (255 - level));
            }
        }
    }
}

// The number of ink pixels of every row.
std::vector<int> inkPerRow(const QImage& grey)
{
    std::vector<int> ink(size_t(grey.height()), 0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        ink[size_t(y)] = int(std::count_if(row, row + grey.width(), [](uchar v) { return v < inkLevel; }));
    }
    return ink;
}

// The heights of the runs of rows with ink, measured in columns narrow enough that lines of text
// side by side (columns, a sidebar) stay apart, lowest first.
std::vector<int> runHeights(const QImage& grey)
{
    constexpr int columnWidth = 192;
    constexpr int shortest = 3, tallest = 256;
    std::vector<int> heights;
    for (int left = 0; left < grey.width(); left += columnWidth) {
        const int right = std::min(left + columnWidth, grey.width());
        int run = 0;
        for (int y = 0; y <= grey.height(); ++y) {
            const uchar* row = y < grey.height() ? grey.constScanLine(y) : nullptr;
            const bool hasInk = row && std::any_of(row + left, row + right, [](uchar v) { return v < inkLevel; });
            if (hasInk) {
                ++run;
            } else {
                if (run >= shortest && run <= tallest)
                    heights.push_back(run);
                run = 0;
            }
        }
    }
    std::sort(heights.begin(), heights.end());
    return heights;
}

// A thin vertical rule (a window's border, the line beside a sidebar or between a table's
// columns): ink down one column, no more than two pixels wide across most of its rows, and
// more than twice as long as any run of rows that the rest of the ink covers beside it. It runs
// through every line of text beside it, and counted as ink it joins them all into one run as
// tall as the block. The stems of large type are as thin once the layout image has cleared
// their insides, but no longer than the letters around them.
constexpr int ruleLength = 48;
constexpr int ruleWidth = 2;

struct VerticalRun {
    int column, top, bottom;
};

// Whether the ink at column x over rows [top, bottom) is thin enough for a rule.
bool isThinRun(const QImage& grey, const VerticalRun& run)
{
    int thin = 0;
    for (int y = run.top; y < run.bottom; ++y) {
        const uchar* row = grey.constScanLine(y);
        const int x = run.column;
        int left = x, right = x + 1;
        while (left > 0 && x - left < ruleWidth && row[left - 1] < inkLevel)
            --left;
        while (right < grey.width() && right - x <= ruleWidth && row[right] < inkLevel)
            ++right;
        if (right - left <= ruleWidth)
            ++thin;
    }
    return 2 * thin >= run.bottom - run.top;
}

// The thin runs of ink down single columns at least `ruleLength` long.
std::vector<VerticalRun> thinVerticalRuns(const QImage& grey)
{
    std::vector<VerticalRun> found;
    std::vector<int> runTop(size_t(grey.width()), -1);
    const auto endRun = [&](int x, int bottom) {
        const VerticalRun run{x, runTop[size_t(x)], bottom};
        if (run.bottom - run.top >= ruleLength && isThinRun(grey, run))
            found.push_back(run);
        runTop[size_t(x)] = -1;
    };
    const int width = grey.width();
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            if (row[x] < inkLevel) {
                if (runTop[size_t(x)] < 0)
                    runTop[size_t(x)] = y;
            } else if (runTop[size_t(x)] >= 0) {
                endRun(x, y);
            }
        }
    }
    for (int x = 0; x < width; ++x)
        if (runTop[size_t(x)] >= 0)
            endRun(x, grey.height());
    return found;
}

QImage cleared(const QImage& grey, const std::vector<VerticalRun>& runs)
{
    QImage copy = grey.copy();
    for (const VerticalRun& run : runs)
        for (int y = run.top; y < run.bottom; ++y)
            copy.scanLine(y)[run.column] = 255;
    return copy;
}

// The image with the ink of its rules made ground; the image itself (not copied) when it has none.
QImage clearedOfRules(const QImage& grey)
{
    std::vector<VerticalRun> runs = thinVerticalRuns(grey);
    if (runs.empty())
        return grey;
    // The rows with ink other than the thin runs.
    const QImage rest = cleared(grey, runs);
    std::vector<bool> covered(size_t(grey.height()));
    for (int y = 0; y < rest.height(); ++y) {
        const uchar* row = rest.constScanLine(y);
        covered[size_t(y)] = std::any_of(row, row + rest.width(), [](uchar v) { return v < inkLevel; });
    }
    std::erase_if(runs, [&](const VerticalRun& run) {
        int longest = 0;
        for (int y = run.top, length = 0; y < run.bottom; ++y) {
            length = covered[size_t(y)] ? length + 1 : 0;
            longest = std::max(longest, length);
        }
        return longest == 0 || run.bottom - run.top <= 2 * longest;
    });
    return runs.empty() ? grey : cleared(grey, runs);
}

// The image turned over its diagonal: rows become columns.
QImage transposed(const QImage& grey)
{
    QImage out(grey.height(), grey.width(), QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    uchar* bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const int width = grey.width();
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < width; ++x)
            bits[x * stride + y] = row[x];
    }
    return out;
}

// The image without its vertical rules, nor its horizontal ones: the same test on the image
// turned over its diagonal.
QImage clearedOfAllRules(const QImage& grey)
{
    const QImage upright = clearedOfRules(grey);
    const QImage turned = transposed(upright);
    const QImage cleared = clearedOfRules(turned);
    return cleared.constBits() == turned.constBits() ? upright : transposed(cleared);
}

// Bilinear enlargement, sampling at the centres of the output pixels.
QImage enlargedPixels(const QImage& grey, int scale)
{
    QImage out(grey.width() * scale, grey.height() * scale, QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    const int w = grey.width();
    const int h = grey.height();
    std::vector<int> x0(out.width()), x1(out.width()), fx(out.width());
    for (int x = 0; x < out.width(); ++x) {
        const int s = std::max(((2 * x + 1) * 256) / (2 * scale) - 128, 0);
        x0[x] = std::min(s >> 8, w - 1);
        x1[x] = std::min(x0[x] + 1, w - 1);
        fx[x] = s & 255;
    }
    const int outWidth = out.width();
    for (int y = 0; y < out.height(); ++y) {
        const int s = std::max(((2 * y + 1) * 256) / (2 * scale) - 128, 0);
        const int y0 = std::min(s >> 8, h - 1);
        const int y1 = std::min(y0 + 1, h - 1);
        const int fy = s & 255;
        const uchar* top = grey.constScanLine(y0);
        const uchar* bottom = grey.constScanLine(y1);
        uchar* row = out.scanLine(y);
        for (int x = 0; x < outWidth; ++x) {
            const int upper = top[x0[x]] * (256 - fx[x]) + top[x1[x]] * fx[x];
            const int lower = bottom[x0[x]] * (256 - fx[x]) + bottom[x1[x]] * fx[x];
            row[x] = uchar((upper * (256 - fy) + lower * fy + (1 << 15)) >> 16);
        }
    }
    return out;
}

// Whether the pixel is ink.
bool isInk(const QImage& grey, int x, int y)
{
    return grey.constScanLine(y)[x] < inkLevel;
}

// Runs of blank positions [first, last) at least `shortest` long, found by `blank(i)` over
// [from, to); the runs at either end are left out: trimming takes them.
std::vector<std::pair<int, int>> blankRuns(int from, int to, int shortest, const std::function<bool(int)>& blank)
{
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    for (int i = from; i < to; ++i) {
        if (blank(i)) {
            if (start < 0)
                start = i;
        } else {
            if (start > from && i - start >= shortest)
                runs.emplace_back(start, i);
            start = -1;
        }
    }
    return runs;
}

void cutBlocks(const QImage& grey, RecognitionImage::Block block, int gutter, int gap,
               std::vector<RecognitionImage::Block>& out)
{
    const auto blankColumn = [&](int x) {
        for (int y = block.top; y < block.bottom; ++y)
            if (isInk(grey, x, y))
                return false;
        return true;
    };
    const auto blankRow = [&](int y) {
        const uchar* row = grey.constScanLine(y);
        return std::none_of(row + block.left, row + block.right, [](uchar v) { return v < inkLevel; });
    };
    // Trimmed to its ink; a part without any is no block.
    while (block.left < block.right && blankColumn(block.left))
        ++block.left;
    while (block.right > block.left && blankColumn(block.right - 1))
        --block.right;
    while (block.top < block.bottom && blankRow(block.top))
        ++block.top;
    while (block.bottom > block.top && blankRow(block.bottom - 1))
        --block.bottom;
    if (block.left >= block.right || block.top >= block.bottom)
        return;
    auto gaps = blankRuns(block.top, block.bottom, gap, blankRow);
    if (!gaps.empty()) {
        int top = block.top;
        for (const auto& [start, end] : gaps) {
            cutBlocks(grey, {block.left, top, block.right, start}, gutter, gap, out);
            top = end;
        }
        cutBlocks(grey, {block.left, top, block.right, block.bottom}, gutter, gap, out);
        return;
    }
    auto gutters = blankRuns(block.left, block.right, gutter, blankColumn);
    if (!gutters.empty()) {
        int left = block.left;
        for (const auto& [start, end] : gutters) {
            cutBlocks(grey, {left, block.top, start, block.bottom}, gutter, gap, out);
            left = end;
        }
        cutBlocks(grey, {left, block.top, block.right, block.bottom}, gutter, gap, out);
        return;
    }
    out.push_back(block);
}

} // namespace

RecognitionImage RecognitionImage::prepare(const QImage& image)
{
    RecognitionImage prepared;
    prepared.tones_ = image.format() == QImage::Format_Grayscale8 ? image
                                                                   : image.convertToFormat(QImage::Format_Grayscale8);
    prepared.pixels_ = prepared.tones_;
    const auto table = contrastTable(histogram(prepared.tones_));
    const RegionPolarity polarity(prepared.tones_, table);
    if (isIdentity(table) && !polarity.invertsAny() && inkLevels(prepared.tones_).empty())
        return prepared;
    QImage stretched(prepared.tones_.size(), QImage::Format_Grayscale8);
    if (stretched.isNull())
        return prepared;
    std::array<std::uint8_t, 256> turned{};
    for (size_t level = 0; level < turned.size(); ++level)
        turned[level] = std::uint8_t(255 - table[level]);
    const int width = stretched.width();
    for (int y = 0; y < stretched.height(); ++y) {
        const uchar* row = prepared.tones_.constScanLine(y);
        uchar* out = stretched.scanLine(y);
        // Polarity is decided for squares of pixels: one look-up each.
        for (int left = 0; left < width; left += RegionPolarity::blockSize) {
            const auto& levels = polarity.isInverted(left, y) ? turned : table;
            for (int x = left; x < std::min(left + RegionPolarity::blockSize, width); ++x)
                out[x] = levels[row[x]];
        }
    }
    if (const std::vector<int> levels = inkLevels(stretched); !levels.empty())
        deepenFaintInk(stretched, levels);
    clearFlatCells(stretched);
    prepared.pixels_ = std::move(stretched);
    return prepared;
}

std::vector<RecognitionImage::Band> RecognitionImage::bands(int maximumRows) const
{
    constexpr int padding = 4; // blank rows kept above a band's first ink, where there are any
    const std::vector<int> ink = inkPerRow(pixels_);
    const int height = int(ink.size());
    maximumRows = std::max(maximumRows, 2 * padding + 1);
    std::vector<Band> result;
    int end = 0;
    for (int first = 0; first < height;) {
        while (first < height && ink[size_t(first)] == 0)
            ++first;
        if (first >= height)
            break;
        const int top = std::max(end, first - padding);
        if (height - top <= maximumRows) {
            result.push_back({top, height});
            break;
        }
        // The blank row nearest the limit in the band's second half; else the first blank row
        // past it, so that a line of large type taller than half a band stays whole (it is not
        // enlarged, so its band stays within the bound the limit keeps); else the row with the
        // least ink.
        int cut = top + maximumRows;
        for (int y = cut; y > top + maximumRows / 2 && ink[size_t(cut)] > 0; --y)
            if (ink[size_t(y)] < ink[size_t(cut)])
                cut = y;
        for (int y = top + maximumRows + 1; y < std::min(top + 2 * maximumRows, height) && ink[size_t(cut)] > 0; ++y)
            if (ink[size_t(y)] == 0)
                cut = y;
        result.push_back({top, cut});
        end = first = cut;
    }
    return result;
}

RecognitionImage RecognitionImage::rows(Band band) const
{
    band.top = std::clamp(band.top, 0, pixels_.height());
    band.bottom = std::clamp(band.bottom, band.top, pixels_.height());
    RecognitionImage result;
    result.scale_ = scale_;
    if (band.bottom > band.top)
        result.pixels_ = QImage(pixels_.constScanLine(band.top), pixels_.width(), band.bottom - band.top,
                                pixels_.bytesPerLine(), QImage::Format_Grayscale8);
    return result;
}

std::vector<RecognitionImage::Block> RecognitionImage::blocks(Band band, int gutter, int gap) const
{
    std::vector<Block> result;
    band.top = std::clamp(band.top, 0, pixels_.height());
    band.bottom = std::clamp(band.bottom, band.top, pixels_.height());
    cutBlocks(pixels_, {0, band.top, pixels_.width(), band.bottom}, std::max(gutter, 1), std::max(gap, 1), result);
    return result;
}

RecognitionImage::Block RecognitionImage::withinImage(Block block) const
{
    block.left = std::clamp(block.left, 0, pixels_.width());
    block.right = std::clamp(block.right, block.left, pixels_.width());
    block.top = std::clamp(block.top, 0, pixels_.height());
    block.bottom = std::clamp(block.bottom, block.top, pixels_.height());
    return block;
}

RecognitionImage RecognitionImage::block(Block block, int margin) const
{
    block = withinImage(block);
    margin = std::max(margin, 0);
    RecognitionImage result;
    result.scale_ = scale_;
    if (block.right <= block.left || block.bottom <= block.top)
        return result;
    const QImage& source = tones_.isNull() ? pixels_ : tones_;
    const int width = block.right - block.left;
    const int height = block.bottom - block.top;
    const QImage inside(source.constScanLine(block.top) + block.left, width, height, source.bytesPerLine(),
                        QImage::Format_Grayscale8);
    const auto table = blockTable(inside);
    result.pixels_ = QImage(width + 2 * margin, height + 2 * margin, QImage::Format_Grayscale8);
    if (result.pixels_.isNull())
        return result;
    result.pixels_.fill(255);
    for (int y = 0; y < height; ++y) {
        const uchar* from = inside.constScanLine(y);
        uchar* to = result.pixels_.scanLine(y + margin) + margin;
        for (int x = 0; x < width; ++x)
            to[x] = table[from[x]];
    }
    return result;
}

RecognitionImage RecognitionImage::reduced(double factor) const
{
    if (!(factor > 0 && factor < 1) || pixels_.isNull())
        return *this;
    const QSize size(std::max(int(pixels_.width() * factor + 0.5), 1), std::max(int(pixels_.height() * factor + 0.5), 1));
    RecognitionImage result;
    result.pixels_ = pixels_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_Grayscale8);
    result.scale_ = scale_ * double(size.height()) / double(pixels_.height());
    return result.pixels_.isNull() ? *this : result;
}

namespace {

// Runs of rows with ink that hold several lines of text: a terminal sets its lines so close
// that the descenders and underscores of one touch the capitals of the next, and no blank row
// is left between them. Each is cut at the lightest row of every light stretch inside it (the
// descenders of one line over the ascenders of the next, a fifth of the ink of the run's
// typical row at most) that has a line's body of ink on either side. A line's own light rows
// (its ascenders, its descenders) lie at its edges, and an underline is no body.
// `inkOfRows` counts the ink of each row from row `firstRow` on.
std::vector<RecognitionImage::Block> splitTouchingLines(const std::vector<int>& inkOfRows, int firstRow,
                                                        const std::vector<RecognitionImage::Block>& runs)
{
    constexpr int body = 4; // rows of heavy ink that make a line's body
    std::vector<RecognitionImage::Block> result;
    for (const RecognitionImage::Block& run : runs) {
        const int height = run.bottom - run.top;
        if (height < 3 * body) {
            result.push_back(run);
            continue;
        }
        const std::vector<int> ink(inkOfRows.begin() + (run.top - firstRow), inkOfRows.begin() + (run.bottom - firstRow));
        std::vector<int> sorted = ink;
        std::nth_element(sorted.begin(), sorted.begin() + qsizetype(sorted.size() / 2), sorted.end());
        const int light = sorted[sorted.size() / 2] / 5;
        const auto heavy = [&](int y) { return ink[size_t(y)] > light; };
        const auto bodyIn = [&](int from, int to) {
            int longest = 0;
            for (int r = from, streak = 0; r < to; ++r)
                longest = std::max(longest, streak = heavy(r) ? streak + 1 : 0);
            return longest >= body;
        };
        int top = 0;
        for (int y = 0; y < height;) {
            if (heavy(y)) {
                ++y;
                continue;
            }
            int end = y;
            int lightest = y;
            for (; end < height && !heavy(end); ++end)
                if (ink[size_t(end)] < ink[size_t(lightest)])
                    lightest = end;
            int next = end;
            while (next < height && heavy(next))
                ++next;
            // A body of heavy rows above the stretch, since the last cut, and below it.
            if (y > top && end < height && bodyIn(top, y) && bodyIn(end, next)) {
                result.push_back({run.left, run.top + top, run.right, run.top + lightest});
                top = lightest;
            }
            y = end;
        }
        result.push_back({run.left, run.top + top, run.right, run.bottom});
    }
    return result;
}

} // namespace

std::vector<RecognitionImage::Block> RecognitionImage::lines(Block block) const
{
    block = withinImage(block);
    std::vector<Block> runs;
    if (block.right <= block.left || block.bottom <= block.top)
        return runs;
    const std::vector<int> ink =
        inkPerRow(clearedOfRules(pixels_.copy(block.left, block.top, block.right - block.left, block.bottom - block.top)));
    for (int y = block.top; y < block.bottom; ++y) {
        if (ink[size_t(y - block.top)] == 0)
            continue;
        if (!runs.empty() && runs.back().bottom == y)
            runs.back().bottom = y + 1;
        else
            runs.push_back({block.left, y, block.right, y + 1});
    }
    if (runs.empty())
        return runs;
    runs = splitTouchingLines(ink, block.top, runs);
    std::vector<int> heights;
    for (const Block& run : runs)
        heights.push_back(run.bottom - run.top);
    std::nth_element(heights.begin(), heights.begin() + qsizetype(heights.size() / 2), heights.end());
    const int typical = heights[heights.size() / 2];
    std::vector<Block> result;
    bool joinsNext = false;
    for (const Block& run : runs) {
        if (joinsNext)
            result.back().bottom = run.bottom;
        else
            result.push_back(run);
        joinsNext = 5 * (result.back().bottom - result.back().top) < 2 * typical;
    }
    return result;
}

namespace {

// The boxes of a line's marks: pieces of ink that touch (a letter, the dot of an "i", a full
// stop), in the line's own columns [left, right) and rows [top, bottom), left to right.
std::vector<RecognitionImage::Block> marksOf(const QImage& grey, RecognitionImage::Block line)
{
    using Block = RecognitionImage::Block;
    const int width = line.right - line.left, height = line.bottom - line.top;
    std::vector<Block> marks;
    std::vector<bool> seen(size_t(width) * size_t(height), false);
    std::vector<std::pair<int, int>> stack;
    const auto ink = [&](int x, int y) { return grey.constScanLine(line.top + y)[line.left + x] < inkLevel; };
    for (int y0 = 0; y0 < height; ++y0)
        for (int x0 = 0; x0 < width; ++x0) {
            if (seen[size_t(y0) * size_t(width) + size_t(x0)] || !ink(x0, y0))
                continue;
            Block mark{x0, y0, x0 + 1, y0 + 1};
            seen[size_t(y0) * size_t(width) + size_t(x0)] = true;
            stack.emplace_back(x0, y0);
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                mark = {std::min(mark.left, x), std::min(mark.top, y), std::max(mark.right, x + 1), std::max(mark.bottom, y + 1)};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                            continue;
                        const size_t at = size_t(ny) * size_t(width) + size_t(nx);
                        if (!seen[at] && ink(nx, ny)) {
                            seen[at] = true;
                            stack.emplace_back(nx, ny);
                        }
                    }
            }
            marks.push_back(mark);
        }
    std::stable_sort(marks.begin(), marks.end(), [](const Block& a, const Block& b) { return a.left < b.left; });
    return marks;
}

// The narrowest gap between marks that parts two words of the line: wider than one and a half
// times most gaps between its letters (proportional type sets its letters close and its word
// spaces narrow, monospaced type both wide), and than a third of the line's height.
int wordSpace(const std::vector<RecognitionImage::Block>& marks, int height)
{
    std::vector<int> gaps;
    int right = -1;
    for (const RecognitionImage::Block& mark : marks) {
        if (right >= 0 && mark.left > right)
            gaps.push_back(mark.left - right);
        right = std::max(right, mark.right);
    }
    int letters = 0;
    if (!gaps.empty()) {
        const auto at = gaps.begin() + qsizetype(gaps.size() * 3 / 4);
        std::nth_element(gaps.begin(), at, gaps.end());
        letters = *at;
    }
    return std::max({3 * letters / 2 + 1, height / 3, 2});
}

// The columns of the word around `dot`: marks that overlap it or lie less than a word space
// from it, grown until none is left.
RecognitionImage::Block wordAround(const std::vector<RecognitionImage::Block>& marks, RecognitionImage::Block dot,
                                   int space)
{
    RecognitionImage::Block word = dot;
    for (bool grew = true; grew;) {
        grew = false;
        for (const RecognitionImage::Block& mark : marks) {
            const bool outside = mark.left < word.left || mark.right > word.right;
            if (outside && std::max(mark.left - word.right, word.left - mark.right) < space) {
                word.left = std::min(word.left, mark.left);
                word.right = std::max(word.right, mark.right);
                grew = true;
            }
        }
    }
    return word;
}

// The word with the nearest marks of the neighbouring word on either side, where there is one:
// alone, a word set in monospaced type gives the engine no measure of the line's spaces, and it
// takes the wide gaps around the dots for word spaces ("www. example. io"). The space and a
// letter or two beyond it give that measure as well as the whole neighbour, which would cost
// its whole width to read.
RecognitionImage::Block withNeighbours(const std::vector<RecognitionImage::Block>& marks, RecognitionImage::Block word,
                                       int reach)
{
    RecognitionImage::Block widened = word;
    const auto left = std::find_if(marks.rbegin(), marks.rend(), [&](const auto& mark) { return mark.right <= word.left; });
    if (left != marks.rend())
        for (auto mark = left; mark != marks.rend() && mark->right > left->right - reach; ++mark)
            widened.left = std::min(widened.left, mark->left);
    const auto right = std::find_if(marks.begin(), marks.end(), [&](const auto& mark) { return mark.left >= word.right; });
    if (right != marks.end())
        for (auto mark = right; mark != marks.end() && mark->left < right->left + reach; ++mark)
            widened.right = std::max(widened.right, mark->right);
    return widened;
}

} // namespace

std::vector<RecognitionImage::Block> RecognitionImage::dottedWords(Block line) const
{
    line = withinImage(line);
    const int width = line.right - line.left, height = line.bottom - line.top;
    const std::vector<Block> marks = marksOf(pixels_, line);
    // The baseline: where most letters end.
    std::vector<int> bottoms;
    for (const Block& mark : marks)
        if (3 * (mark.bottom - mark.top) >= height)
            bottoms.push_back(mark.bottom);
    if (bottoms.empty())
        return {};
    std::nth_element(bottoms.begin(), bottoms.begin() + qsizetype(bottoms.size() / 2), bottoms.end());
    const int baseline = bottoms[bottoms.size() / 2];
    const int largestDot = std::max(2, height / 4);
    const int closest = std::max(2, height / 2);
    // The gap from the mark to the nearest letter on one side (`direction` -1 left, 1 right).
    const auto gap = [&](const Block& dot, int direction) {
        int nearest = width;
        for (const Block& other : marks) {
            if (3 * (other.bottom - other.top) < height)
                continue; // another dot, an accent
            const int distance = direction < 0 ? dot.left - other.right : other.left - dot.right;
            if (distance >= 0 && (direction < 0 ? other.right <= dot.left : other.left >= dot.right))
                nearest = std::min(nearest, distance);
        }
        return nearest;
    };
    // A mark above the dot makes it part of a colon, a semicolon, an exclamation mark.
    const auto standsAlone = [&](const Block& dot) {
        return std::none_of(marks.begin(), marks.end(), [&](const Block& other) {
            return other.bottom <= dot.top && other.left < dot.right && dot.left < other.right;
        });
    };
    const int space = wordSpace(marks, height);
    std::vector<Block> words;
    for (const Block& dot : marks) {
        const bool small = dot.right - dot.left <= largestDot && dot.bottom - dot.top <= largestDot;
        const bool onBaseline = std::abs(dot.bottom - baseline) <= std::max(1, height / 8);
        const bool low = 2 * dot.top >= height;
        const int before = gap(dot, -1), after = gap(dot, 1);
        if (!(small && onBaseline && low && before <= closest && after <= closest && standsAlone(dot)))
            continue;
        // The gaps beside the dot are within the word: monospaced type sets narrow letters (a
        // dot, an "l", a "1") as far from their neighbours, and a word space is wider still.
        const int inside = std::max(space, std::max(before, after) + std::max(2, height / 8));
        const Block word = withNeighbours(marks, wordAround(marks, dot, inside), height);
        // Half a word space of ground on either side, and the line's rows.
        const Block placed{line.left + std::max(word.left - space / 2, 0), line.top,
                           line.left + std::min(word.right + space / 2, width), line.bottom};
        if (!words.empty() && placed.left <= words.back().right)
            words.back().right = std::max(words.back().right, placed.right);
        else
            words.push_back(placed);
    }
    return words;
}

std::vector<RecognitionImage::Block> RecognitionImage::glyphs(Block part) const
{
    part = withinImage(part);
    const int width = part.right - part.left;
    // The first and last row with ink of every column; top > bottom where it has none.
    std::vector<int> top(size_t(width), part.bottom), bottom(size_t(width), part.top);
    for (int y = part.top; y < part.bottom; ++y) {
        const uchar* row = pixels_.constScanLine(y) + part.left;
        for (int x = 0; x < width; ++x)
            if (row[x] < inkLevel) {
                top[size_t(x)] = std::min(top[size_t(x)], y);
                bottom[size_t(x)] = y + 1;
            }
    }
    std::vector<Block> glyphs;
    for (int x = 0; x < width; ++x) {
        if (top[size_t(x)] >= bottom[size_t(x)])
            continue;
        if (!glyphs.empty() && glyphs.back().right == part.left + x) {
            Block& glyph = glyphs.back();
            glyph = {glyph.left, std::min(glyph.top, top[size_t(x)]), glyph.right + 1,
                     std::max(glyph.bottom, bottom[size_t(x)])};
        } else {
            glyphs.push_back({part.left + x, top[size_t(x)], part.left + x + 1, bottom[size_t(x)]});
        }
    }
    return glyphs;
}

RecognitionImage RecognitionImage::withoutRules() const
{
    RecognitionImage result = *this;
    result.pixels_ = clearedOfAllRules(pixels_);
    return result;
}

RecognitionImage::LineHeights RecognitionImage::lineHeights() const
{
    const std::vector<int> heights = runHeights(clearedOfRules(pixels_));
    if (heights.empty())
        return {};
    return {heights[heights.size() / 2], heights[heights.size() / 4]};
}

int RecognitionImage::typicalLineHeight() const
{
    return lineHeights().typical;
}

RecognitionImage RecognitionImage::enlarged(int scale) const
{
    scale = std::clamp(scale, 1, 3);
    if (scale == 1 || pixels_.isNull())
        return *this;
    RecognitionImage result;
    result.pixels_ = enlargedPixels(pixels_, scale);
    result.scale_ = scale_ * scale;
    return result.pixels_.isNull() ? *this : result;
}

} // namespace zentrope::platform
