#pragma once

// Which parts of a grey image have a dark ground, decided per region rather than for the whole
// image: the image is looked at in small blocks, blocks of one kind (dark or light) that touch
// form regions, and a region large and solid enough to be a ground (a window, a title bar, a
// selected row, a terminal) keeps its own kind. Every other region (letters, their holes, thin
// lines) takes the ground of its largest neighbour, so the letters on a dark title bar are
// turned with the bar and dark letters on a light page are left alone.

#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

namespace zentrope::platform {

class RegionPolarity {
public:
    static constexpr int blockSize = 4;

    // `levels` maps the image's grey levels to the stretched levels the decision is made on.
    RegionPolarity(const QImage& grey, const std::array<std::uint8_t, 256>& levels);

    // Whether the pixel at (x, y) lies on a dark ground.
    bool isInverted(int x, int y) const { return inverted_[size_t(y / blockSize) * columns_ + size_t(x / blockSize)]; }
    bool invertsAny() const { return invertsAny_; }

private:
    size_t columns_ = 0;
    std::vector<bool> inverted_;
    bool invertsAny_ = false;
};

} // namespace zentrope::platform
