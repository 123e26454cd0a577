/*
 * Erases rectangles by painting them with colour derived from the pixels just outside them. Each
 * rectangle first gets a plan: its one-pixel borders are sampled, ink is taken out of them when
 * all four exist, and the resulting colours decide between a flat median and a blend, with white
 * when there is no border. The whole list is planned before anything is painted. One entry point
 * works in place, the other leaves its input untouched.
 */
#include "EraseFill.h"

#include "ImageSizeLimits.h"
#include "RasterEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace zentrope::EraseFill {

namespace {

using Sample = std::array<double, 4>; // R, G, B, A in 0…255, colour premultiplied

Sample mix(const Sample& a, const Sample& b, double t) {
    Sample s;
    for (int c = 0; c < 4; ++c) s[c] = a[c] * (1 - t) + b[c] * t;
    return s;
}

// Per-channel median: the element at index ⌊count / 2⌋ of each channel's sorted values.
Sample median(const std::vector<Sample>& samples) {
    // The samples must not be empty, as middle would then be the end iterator. An even count takes
    // the upper middle: 10, 20, 30, 40 gives 30. Channels are handled separately, so the result
    // can be a colour that no sample has.
    Sample result{};
    std::vector<double> channel(samples.size());
    const auto middle = channel.begin() + std::ptrdiff_t(samples.size() / 2);
    for (int c = 0; c < 4; ++c) {
        for (std::size_t i = 0; i < samples.size(); ++i) channel[i] = samples[i][c];
        std::nth_element(channel.begin(), middle, channel.end());
        result[c] = *middle;
    }
    return result;
}

// Samples outside the colour range of the two corners (widened by the ink tolerance) are ink
// touching the border; they are replaced by the straight blend of the corners at their place.
void removeInk(std::vector<Sample>& border, const Sample& from, const Sample& to) {
    const double n = double(border.size());
    for (std::size_t i = 0; i < border.size(); ++i) {
        bool inside = true;
        for (int c = 0; c < 4 && inside; ++c) {
            const double low = std::min(from[c], to[c]) - inkTolerance;
            const double high = std::max(from[c], to[c]) + inkTolerance;
            inside = border[i][c] >= low && border[i][c] <= high;
        }
        // The corners lie one pixel beyond either end of the border, hence the n + 1: three
        // samples sit at 1/4, 1/2 and 3/4. The border must therefore run in the direction from →
        // to.
        if (!inside) border[i] = mix(from, to, (double(i) + 1) / (n + 1));
    }
}

struct Corners {
    Sample bottomLeft, bottomRight, topLeft, topRight;
};

// How one rectangle is to be filled, worked out from the pixels around it before any rectangle
// is written, so that every border reads unerased pixels even when the fill happens in place.
struct FillPlan {
    Rect rect;
    enum class Kind { white, flat, blend } kind = Kind::white;
    Sample median{};
    // A border is absent where the rectangle touches that edge of the image.
    std::optional<std::vector<Sample>> left, right, bottom, top;
    std::optional<Corners> corners;
};

// Addresses an image's pixels with y counted upwards, four bytes per pixel and no gap between
// rows. The pointer is borrowed: the QImage must outlive this object and must not be detached or
// reassigned meanwhile.
class PixelBuffer {
public:
    explicit PixelBuffer(QImage& bitmap) : width_(bitmap.width()), height_(bitmap.height()), pixels_(bitmap.bits()) {}

    FillPlan plan(const Rect& r) const {
        FillPlan plan;
        plan.rect = r;
        // The casts truncate, so the rectangle needs whole-pixel edges within the image. The
        // maxima are exclusive, which makes maxX and maxY the first column and row outside it.
        const int minX = int(r.minX()), maxX = int(r.maxX()), minY = int(r.minY()), maxY = int(r.maxY());
        if (minX >= 1) plan.left = column(minX - 1, minY, maxY);
        if (maxX < width_) plan.right = column(maxX, minY, maxY);
        if (minY >= 1) plan.bottom = row(minY - 1, minX, maxX);
        if (maxY < height_) plan.top = row(maxY, minX, maxX);
        // With all four borders present, the diagonal neighbours exist too, so the corners can be
        // read without leaving the image.
        if (plan.left && plan.right && plan.bottom && plan.top) {
            plan.corners = Corners{sample(minX - 1, minY - 1), sample(maxX, minY - 1), sample(minX - 1, maxY),
                                   sample(maxX, maxY)};
            removeInk(*plan.left, plan.corners->bottomLeft, plan.corners->topLeft);
            removeInk(*plan.right, plan.corners->bottomRight, plan.corners->topRight);
            removeInk(*plan.bottom, plan.corners->bottomLeft, plan.corners->bottomRight);
            removeInk(*plan.top, plan.corners->topLeft, plan.corners->topRight);
        }

        std::vector<Sample> all;
        for (const auto* border : {&plan.left, &plan.right, &plan.bottom, &plan.top})
            if (*border) all.insert(all.end(), (*border)->begin(), (*border)->end());
        if (all.empty()) return plan; // the rectangle covers the whole image: white

        plan.median = median(all);
        // A sample counts as flat when even its worst channel is within the tolerance of the
        // median; a few outliers then do not force a blend.
        const auto flat = std::count_if(all.begin(), all.end(), [&](const Sample& s) {
            double largest = 0;
            for (int c = 0; c < 4; ++c) largest = std::max(largest, std::abs(s[c] - plan.median[c]));
            return largest <= flatTolerance;
        });
        plan.kind = double(flat) >= flatShare * double(all.size()) ? FillPlan::Kind::flat : FillPlan::Kind::blend;
        return plan;
    }

    void fill(const FillPlan& plan) {
        switch (plan.kind) {
        case FillPlan::Kind::white: paint(plan.rect, [](int, int) { return Sample{255, 255, 255, 255}; }); return;
        case FillPlan::Kind::flat: paint(plan.rect, [&](int, int) { return plan.median; }); return;
        case FillPlan::Kind::blend: blend(plan); return;
        }
    }

private:
    // Coons patch of the four borders; a missing border is stood in for by its opposite.
    void blend(const FillPlan& plan) {
        // With only one of the pair present, both names refer to it, so that direction contributes
        // a constant colour along each row or column. With neither, the other direction decides
        // alone.
        const auto& left = plan.left ? plan.left : plan.right;
        const auto& right = plan.right ? plan.right : plan.left;
        const auto& bottom = plan.bottom ? plan.bottom : plan.top;
        const auto& top = plan.top ? plan.top : plan.bottom;
        const auto& corners = plan.corners;
        const double w = plan.rect.width(), h = plan.rect.height();
        paint(plan.rect, [&](int i, int j) {
            // Pixel centres fall strictly between the borders, which stand at 0 and 1: a width of
            // 3 gives tx 1/4, 1/2 and 3/4.
            const double tx = (j + 1) / (w + 1), ty = (i + 1) / (h + 1);
            std::optional<Sample> horizontal, vertical;
            if (left) horizontal = mix((*left)[std::size_t(i)], (*right)[std::size_t(i)], tx);
            if (bottom) vertical = mix((*bottom)[std::size_t(j)], (*top)[std::size_t(j)], ty);
            if (horizontal && vertical) {
                Sample value;
                if (corners) {
                    const Sample cornerBlend = mix(mix(corners->bottomLeft, corners->bottomRight, tx),
                                                   mix(corners->topLeft, corners->topRight, tx), ty);
                    // Each direction's blend already carries the corner colours, so their sum
                    // counts them twice and one share is taken off: 100 + 100 - 100 stays 100. The
                    // result can leave 0…255, which paint corrects.
                    for (int c = 0; c < 4; ++c) value[c] = (*horizontal)[c] + (*vertical)[c] - cornerBlend[c];
                } else {
                    for (int c = 0; c < 4; ++c) value[c] = ((*horizontal)[c] + (*vertical)[c]) / 2;
                }
                return value;
            }
            if (horizontal) return *horizontal;
            if (vertical) return *vertical;
            return plan.median;
        });
    }

    // Rows are stored top-down, so y is flipped: at height 10 and width 20, pixel (3, 0) is in
    // stored row 9, at byte 732.
    std::size_t offset(int x, int y) const { return (std::size_t(height_ - 1 - y) * width_ + x) * 4; }

    Sample sample(int x, int y) const {
        const std::uint8_t* p = pixels_ + offset(x, y);
        return {double(p[0]), double(p[1]), double(p[2]), double(p[3])};
    }

    std::vector<Sample> column(int x, int minY, int maxY) const {
        std::vector<Sample> samples;
        samples.reserve(std::size_t(maxY - minY));
        for (int y = minY; y < maxY; ++y) samples.push_back(sample(x, y));
        return samples;
    }

    std::vector<Sample> row(int y, int minX, int maxX) const {
        std::vector<Sample> samples;
        samples.reserve(std::size_t(maxX - minX));
        for (int x = minX; x < maxX; ++x) samples.push_back(sample(x, y));
        return samples;
    }

    // Writes colour(i, j) for every pixel of the rectangle, i counting rows up from its bottom
    // and j columns from its left. Premultiplied colour never exceeds its alpha.
    template <typename Colour>
    void paint(const Rect& r, Colour colour) {
        const int minX = int(r.minX()), minY = int(r.minY());
        const int w = int(r.width()), h = int(r.height());
        for (int i = 0; i < h; ++i) {
            std::uint8_t* p = pixels_ + offset(minX, minY + i);
            for (int j = 0; j < w; ++j, p += 4) {
                Sample s = colour(i, j);
                // NaN is caught first because clamp would pass it through and its conversion to a
                // byte is undefined. Alpha has to be clamped before the next line uses it as the
                // limit for the colours.
                for (double& c : s) c = std::isnan(c) ? 0 : std::clamp(c, 0.0, 255.0);
                for (int c = 0; c < 3; ++c) s[c] = std::min(s[c], s[3]);
                for (int c = 0; c < 4; ++c) p[c] = std::uint8_t(std::round(s[c]));
            }
        }
    }

    int width_, height_;
    std::uint8_t* pixels_;
};

} // namespace

bool fill(QImage& bitmap, std::span<const Rect> rects) {
    // Failure is reported before any pixel is written; an empty list of kept rectangles counts as
    // success.
    if (bitmap.format() != RasterEffects::bitmapFormat) return false;
    const auto kept = RasterEffects::clippedPixelRects(rects, bitmap.width(), bitmap.height());
    if (!kept) return false;
    if (kept->empty()) return true;
    PixelBuffer buffer(bitmap);
    std::vector<FillPlan> plans;
    plans.reserve(kept->size());
    for (const Rect& rect : *kept) plans.push_back(buffer.plan(rect));
    // Where rectangles overlap, the later one in the list is what remains.
    for (const FillPlan& plan : plans) buffer.fill(plan);
    return true;
}

// Returns null on failure and the same image, not a copy, when no rectangle is left to erase.
ImageRef render(const ImageRef& image, std::span<const Rect> rects) {
    if (!image || !ImageSizeLimits::isRenderable(image->width(), image->height())) return nullptr;
    const auto kept = RasterEffects::clippedPixelRects(rects, image->width(), image->height());
    if (!kept) return nullptr;
    if (kept->empty()) return image;

    QImage bitmap = RasterEffects::asBitmap(*image);
    if (bitmap.isNull() || bitmap.bits() == nullptr) return nullptr; // bits() makes the copy
    fill(bitmap, *kept);
    return makeImageRef(std::move(bitmap));
}

} // namespace zentrope::EraseFill
