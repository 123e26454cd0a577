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
        if (!inside) border[i] = mix(from, to, (double(i) + 1) / (n + 1));
    }
}

class PixelBuffer {
public:
    PixelBuffer(QImage& bitmap)
        : width_(bitmap.width()), height_(bitmap.height()), pixels_(bitmap.bits()),
          unerased_(bitmap.constBits(), bitmap.constBits() + bitmap.sizeInBytes()) {}

    void fill(const Rect& r) {
        const int minX = int(r.minX()), maxX = int(r.maxX()), minY = int(r.minY()), maxY = int(r.maxY());
        std::optional<std::vector<Sample>> left, right, bottom, top;
        if (minX >= 1) left = column(minX - 1, minY, maxY);
        if (maxX < width_) right = column(maxX, minY, maxY);
        if (minY >= 1) bottom = row(minY - 1, minX, maxX);
        if (maxY < height_) top = row(maxY, minX, maxX);

        struct Corners {
            Sample bottomLeft, bottomRight, topLeft, topRight;
        };
        std::optional<Corners> corners;
        if (left && right && bottom && top) {
            corners = Corners{sample(minX - 1, minY - 1), sample(maxX, minY - 1), sample(minX - 1, maxY),
                              sample(maxX, maxY)};
            removeInk(*left, corners->bottomLeft, corners->topLeft);
            removeInk(*right, corners->bottomRight, corners->topRight);
            removeInk(*bottom, corners->bottomLeft, corners->bottomRight);
            removeInk(*top, corners->topLeft, corners->topRight);
        }

        std::vector<Sample> all;
        for (const auto* border : {&left, &right, &bottom, &top})
            if (*border) all.insert(all.end(), (*border)->begin(), (*border)->end());
        if (all.empty()) {
            paint(r, [](int, int) { return Sample{255, 255, 255, 255}; });
            return;
        }

        const Sample middle = median(all);
        const auto flat = std::count_if(all.begin(), all.end(), [&](const Sample& s) {
            double largest = 0;
            for (int c = 0; c < 4; ++c) largest = std::max(largest, std::abs(s[c] - middle[c]));
            return largest <= flatTolerance;
        });
        if (double(flat) >= flatShare * double(all.size())) {
            paint(r, [&](int, int) { return middle; });
            return;
        }

        // Coons patch of the four borders; a missing border is stood in for by its opposite.
        const auto& leftBorder = left ? left : right;
        const auto& rightBorder = right ? right : left;
        const auto& bottomBorder = bottom ? bottom : top;
        const auto& topBorder = top ? top : bottom;
        const double w = maxX - minX, h = maxY - minY;
        paint(r, [&](int i, int j) {
            const double tx = (j + 1) / (w + 1), ty = (i + 1) / (h + 1);
            std::optional<Sample> horizontal, vertical;
            if (leftBorder) horizontal = mix((*leftBorder)[std::size_t(i)], (*rightBorder)[std::size_t(i)], tx);
            if (bottomBorder) vertical = mix((*bottomBorder)[std::size_t(j)], (*topBorder)[std::size_t(j)], ty);
            if (horizontal && vertical) {
                Sample value;
                if (corners) {
                    const Sample cornerBlend = mix(mix(corners->bottomLeft, corners->bottomRight, tx),
                                                   mix(corners->topLeft, corners->topRight, tx), ty);
                    for (int c = 0; c < 4; ++c) value[c] = (*horizontal)[c] + (*vertical)[c] - cornerBlend[c];
                } else {
                    for (int c = 0; c < 4; ++c) value[c] = ((*horizontal)[c] + (*vertical)[c]) / 2;
                }
                return value;
            }
            if (horizontal) return *horizontal;
            if (vertical) return *vertical;
            return middle;
        });
    }

private:
    std::size_t offset(int x, int y) const { return (std::size_t(height_ - 1 - y) * width_ + x) * 4; }

    Sample sample(int x, int y) const {
        const std::uint8_t* p = unerased_.data() + offset(x, y);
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
                for (double& c : s) c = std::isnan(c) ? 0 : std::clamp(c, 0.0, 255.0);
                for (int c = 0; c < 3; ++c) s[c] = std::min(s[c], s[3]);
                for (int c = 0; c < 4; ++c) p[c] = std::uint8_t(std::round(s[c]));
            }
        }
    }

    int width_, height_;
    std::uint8_t* pixels_;
    std::vector<std::uint8_t> unerased_;
};

} // namespace

ImageRef render(const ImageRef& image, std::span<const Rect> rects) {
    if (!image || !ImageSizeLimits::isRenderable(image->width(), image->height())) return nullptr;
    const auto kept = RasterEffects::clippedPixelRects(rects, image->width(), image->height());
    if (!kept) return nullptr;
    if (kept->empty()) return image;

    QImage bitmap = RasterEffects::asBitmap(*image);
    if (bitmap.isNull() || bitmap.bits() == nullptr) return nullptr;
    PixelBuffer buffer(bitmap);
    for (const Rect& rect : *kept) buffer.fill(rect);
    return makeImageRef(std::move(bitmap));
}

} // namespace zentrope::EraseFill
