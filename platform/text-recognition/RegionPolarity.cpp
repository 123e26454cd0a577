#include "RegionPolarity.h"

#include <algorithm>
#include <numeric>

namespace zentrope::platform {

namespace {

// A ground is at least this many blocks, this many blocks wide and tall, and fills this share
// of its bounding box; letters of 100 px text stay below it, a 20 px selected row is above.
constexpr int groundBlocks = 64;
constexpr int groundSide = 4;
constexpr double groundFill = 0.5;
// A ground this large is one whatever its outline (128 x 128 pixels of blocks of one level): a
// dark terminal joined by the dark panel above it and the dark desktop around it fills less than
// half of the box that spans all three.
constexpr int largeGroundPlainBlocks = 1024;
constexpr int plainRange = 40;

struct Region {
    bool dark = false;
    int blocks = 0;
    int plainBlocks = 0; // blocks that hold a single level
    int left = 0, top = 0, right = 0, bottom = 0;
    int largestNeighbour = -1;

    bool isGround() const
    {
        const int width = right - left + 1, height = bottom - top + 1;
        return blocks >= groundBlocks && width >= groundSide && height >= groundSide
               && (blocks >= groundFill * width * height || plainBlocks >= largeGroundPlainBlocks);
    }
};

} // namespace

RegionPolarity::RegionPolarity(const QImage& grey, const std::array<std::uint8_t, 256>& levels)
{
    const int width = grey.width(), height = grey.height();
    const int columns = (width + blockSize - 1) / blockSize, rows = (height + blockSize - 1) / blockSize;
    columns_ = size_t(columns);
    const size_t count = size_t(columns) * size_t(rows);
    if (count == 0)
        return;

    // Mean stretched level of every block, and the span of its levels.
    std::vector<std::uint32_t> sums(count, 0), pixels(count, 0);
    std::vector<std::uint8_t> lowest(count, 255), highest(count, 0);
    for (int y = 0; y < height; ++y) {
        const uchar* line = grey.constScanLine(y);
        const size_t base = size_t(y / blockSize) * columns_;
        for (int x = 0; x < width; ++x) {
            const size_t at = base + size_t(x / blockSize);
            const std::uint8_t level = levels[line[x]];
            sums[at] += level;
            ++pixels[at];
            lowest[at] = std::min(lowest[at], level);
            highest[at] = std::max(highest[at], level);
        }
    }
    std::vector<bool> dark(count);
    for (size_t i = 0; i < count; ++i)
        dark[i] = sums[i] < 128 * pixels[i];

    // Regions of touching blocks of one kind.
    std::vector<int> label(count, -1);
    std::vector<Region> regions;
    std::vector<size_t> stack;
    for (size_t start = 0; start < count; ++start) {
        if (label[start] >= 0)
            continue;
        const int id = int(regions.size());
        Region region{dark[start], 0, 0, int(start % columns_), int(start / columns_), int(start % columns_),
                      int(start / columns_), -1};
        label[start] = id;
        stack.push_back(start);
        while (!stack.empty()) {
            const size_t at = stack.back();
            stack.pop_back();
            const int x = int(at % columns_), y = int(at / columns_);
            ++region.blocks;
            region.plainBlocks += highest[at] - lowest[at] < plainRange;
            region.left = std::min(region.left, x);
            region.right = std::max(region.right, x);
            region.top = std::min(region.top, y);
            region.bottom = std::max(region.bottom, y);
            const auto visit = [&](size_t next) {
                if (label[next] < 0 && dark[next] == region.dark) {
                    label[next] = id;
                    stack.push_back(next);
                }
            };
            if (x > 0) visit(at - 1);
            if (x + 1 < columns) visit(at + 1);
            if (y > 0) visit(at - columns_);
            if (y + 1 < rows) visit(at + columns_);
        }
        regions.push_back(region);
    }
    const auto noteNeighbours = [&](int a, int b) {
        if (a == b)
            return;
        for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            int& best = regions[size_t(from)].largestNeighbour;
            if (best < 0 || regions[size_t(to)].blocks > regions[size_t(best)].blocks)
                best = to;
        }
    };
    for (size_t at = 0; at < count; ++at) {
        if ((at + 1) % columns_ != 0)
            noteNeighbours(label[at], label[at + 1]);
        if (at + columns_ < count)
            noteNeighbours(label[at], label[at + columns_]);
    }

    // Grounds keep their kind; the rest follow their largest neighbour, decided first because
    // regions are settled from the largest down. Whatever has no larger neighbour and is no
    // ground follows the image as a whole.
    const auto darkBlocks = std::count(dark.begin(), dark.end(), true);
    const bool mostlyDark = 2 * size_t(darkBlocks) > count;
    std::vector<int> order(regions.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return regions[size_t(a)].blocks > regions[size_t(b)].blocks; });
    std::vector<int> decision(regions.size(), -1);
    for (const int id : order) {
        const Region& region = regions[size_t(id)];
        const int neighbour = region.largestNeighbour;
        if (region.isGround())
            decision[size_t(id)] = region.dark;
        else if (neighbour >= 0 && decision[size_t(neighbour)] >= 0)
            decision[size_t(id)] = decision[size_t(neighbour)];
        else
            decision[size_t(id)] = mostlyDark;
    }
    inverted_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        inverted_[i] = decision[size_t(label[i])] == 1;
        invertsAny_ = invertsAny_ || inverted_[i];
    }
}

} // namespace zentrope::platform
