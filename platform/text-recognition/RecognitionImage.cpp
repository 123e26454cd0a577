#include "RecognitionImage.h"

#include "RegionPolarity.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

namespace zentrope::platform {

namespace {

using Histogram = std::array<qint64, 256>;

Histogram histogram(const QImage& grey)
{
    Histogram counts{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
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
std::array<std::uint8_t, 256> contrastTable(const QImage& grey)
{
    const Histogram counts = histogram(grey);
    const qint64 total = qint64(grey.width()) * grey.height();
    int low = percentile(counts, total, 0.01);
    int high = percentile(counts, total, 0.99);
    // Text on less than a hundredth of the image (a line on an empty window) lies outside the
    // percentiles, which then both fall on the ground: stretched between them, the text and
    // the ground would both turn black. The darkest and lightest levels present span it.
    if (high <= low) {
        low = int(std::find_if(counts.begin(), counts.end(), [](qint64 n) { return n > 0; }) - counts.begin());
        high = 255 - int(std::find_if(counts.rbegin(), counts.rend(), [](qint64 n) { return n > 0; }) - counts.rbegin());
    }
    high = std::max(high, low + 1);
    std::array<std::uint8_t, 256> table{};
    for (int level = 0; level < 256; ++level)
        table[size_t(level)] = std::uint8_t(std::clamp((level - low) * 255 / (high - low), 0, 255));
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
    for (int y = 0; y < out.height(); ++y) {
        const int s = std::max(((2 * y + 1) * 256) / (2 * scale) - 128, 0);
        const int y0 = std::min(s >> 8, h - 1);
        const int y1 = std::min(y0 + 1, h - 1);
        const int fy = s & 255;
        const uchar* top = grey.constScanLine(y0);
        const uchar* bottom = grey.constScanLine(y1);
        uchar* row = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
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
    prepared.pixels_ = image.format() == QImage::Format_Grayscale8 ? image
                                                                    : image.convertToFormat(QImage::Format_Grayscale8);
    const auto table = contrastTable(prepared.pixels_);
    const RegionPolarity polarity(prepared.pixels_, table);
    if (isIdentity(table) && !polarity.invertsAny())
        return prepared;
    // In place: a converted image is ours already; a grey one handed in is copied once.
    for (int y = 0; y < prepared.pixels_.height(); ++y) {
        uchar* row = prepared.pixels_.scanLine(y);
        for (int x = 0; x < prepared.pixels_.width(); ++x) {
            const uchar value = table[row[x]];
            row[x] = polarity.isInverted(x, y) ? uchar(255 - value) : value;
        }
    }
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
        // The blank row nearest the limit, else the row with the least ink, in its second half.
        int cut = top + maximumRows;
        for (int y = cut; y > top + maximumRows / 2 && ink[size_t(cut)] > 0; --y)
            if (ink[size_t(y)] < ink[size_t(cut)])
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

RecognitionImage RecognitionImage::block(Block block, int margin) const
{
    block.left = std::clamp(block.left, 0, pixels_.width());
    block.right = std::clamp(block.right, block.left, pixels_.width());
    block.top = std::clamp(block.top, 0, pixels_.height());
    block.bottom = std::clamp(block.bottom, block.top, pixels_.height());
    margin = std::max(margin, 0);
    RecognitionImage result;
    result.scale_ = scale_;
    if (block.right <= block.left || block.bottom <= block.top)
        return result;
    const int width = block.right - block.left;
    result.pixels_ = QImage(width + 2 * margin, block.bottom - block.top + 2 * margin, QImage::Format_Grayscale8);
    if (result.pixels_.isNull())
        return result;
    result.pixels_.fill(255);
    for (int y = block.top; y < block.bottom; ++y)
        std::copy_n(pixels_.constScanLine(y) + block.left, width, result.pixels_.scanLine(y - block.top + margin) + margin);
    return result;
}

int RecognitionImage::typicalLineHeight() const
{
    // Columns narrow enough that lines of text side by side (columns, a sidebar) stay apart.
    constexpr int columnWidth = 192;
    constexpr int shortest = 3, tallest = 256;
    std::vector<int> heights;
    for (int left = 0; left < pixels_.width(); left += columnWidth) {
        const int right = std::min(left + columnWidth, pixels_.width());
        int run = 0;
        for (int y = 0; y <= pixels_.height(); ++y) {
            const uchar* row = y < pixels_.height() ? pixels_.constScanLine(y) : nullptr;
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
    if (heights.empty())
        return 0;
    std::nth_element(heights.begin(), heights.begin() + qsizetype(heights.size() / 2), heights.end());
    return heights[heights.size() / 2];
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
