/*
 * Estimates the background and the ink of an image region and returns a colour that stands out
 * there. sample() clips and copies the region, pixels() turns it into channels from 0 to 1,
 * medians() gives the background, and the pixels farthest from that are averaged into the ink. The
 * background has to be known before the sort, because the sort ranks pixels by their distance from
 * it.
 */
#include "TranslationTextColour.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zentrope::TranslationTextColour {

namespace {

using Pixel = std::array<double, 3>;

// The weights add up to 1, so channels from 0 to 1 give a result on the same scale as
// minimumContrast.
double luminance(const Pixel& colour)
{
    return 0.2126 * colour[0] + 0.7152 * colour[1] + 0.0722 * colour[2];
}

// Un-premultiplied channels; a fully transparent pixel reads as black.
std::vector<Pixel> pixels(const QImage& region)
{
    std::vector<Pixel> result;
    result.reserve(std::size_t(region.width()) * std::size_t(region.height()));
    for (int y = 0; y < region.height(); ++y) {
        const uchar* row = region.constScanLine(y);
        for (int x = 0; x < region.width(); ++x) {
            // Four bytes a pixel with alpha last holds only for the RGBA format that sample()
            // converts to.
            const uchar* p = row + 4 * x;
            // Dividing by alpha undoes the premultiplication and scales to 0 to 1 at once: byte
            // 100 at alpha 200 gives 0.5. The floor of 1 avoids a division by zero.
            const double a = std::max<double>(p[3], 1);
            result.push_back({std::min(p[0] / a, 1.0), std::min(p[1] / a, 1.0), std::min(p[2] / a, 1.0)});
        }
    }
    return result;
}

// Each channel is taken alone, so the result can be a colour that no pixel has. The list must not
// be empty, since the middle element is read; an even count takes the upper of the two middle
// ones.
Pixel medians(const std::vector<Pixel>& pixels)
{
    Pixel result{};
    std::vector<double> channel(pixels.size());
    for (std::size_t c = 0; c < 3; ++c) {
        std::transform(pixels.begin(), pixels.end(), channel.begin(), [c](const Pixel& p) { return p[c]; });
        const auto middle = channel.begin() + std::ptrdiff_t(channel.size() / 2);
        std::nth_element(channel.begin(), middle, channel.end());
        result[c] = *middle;
    }
    return result;
}

double squaredDistance(const Pixel& a, const Pixel& b)
{
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

} // namespace

EditorColor sample(const QImage& image, const Rect& rect)
{
    const Rect region = rect.standardized().intersected(Rect(0, 0, image.width(), image.height())).integral();
    if (region.isNull() || region.width() < 1 || region.height() < 1) return EditorColor::black();
    const int w = int(region.width());
    const int h = int(region.height());
    // Image rows run from the top; the region's bottom edge is counted from the bottom.
    const int top = image.height() - int(region.minY()) - h;
    // In an image of 20 rows, a region at y 0 with height 10 gives top 10, the lower half.
    const QImage bitmap = image.copy(int(region.minX()), top, w, h).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (bitmap.isNull()) return EditorColor::black();

    std::vector<Pixel> all = pixels(bitmap);
    const Pixel background = medians(all);
    // 2000 pixels give 100 for the ink; 18 give 0, which is raised to 1 so that the mean below has
    // something to divide by.
    std::size_t n = std::size_t(std::floor(double(all.size()) * inkShare));
    if (n < 2) n = 1;
    std::partial_sort(all.begin(), all.begin() + std::ptrdiff_t(n), all.end(), [&](const Pixel& a, const Pixel& b) {
        return squaredDistance(a, background) > squaredDistance(b, background);
    });
    Pixel ink{};
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < 3; ++c) ink[c] += all[i][c] / double(n);
    if (std::abs(luminance(ink) - luminance(background)) >= minimumContrast) return {ink[0], ink[1], ink[2], 1};
    return luminance(background) > 0.5 ? EditorColor::black() : EditorColor::white();
}

} // namespace zentrope::TranslationTextColour
