#include "RedactionRenderer.h"

#include "RenderingTestImages.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace zentrope {
namespace {

using testing::Bytes;
using testing::pixelAt;

// Every pixel differs, so runs of equal pixels along a row or column show the cells.
QImage ramp(int width, int height) {
    return testing::generatedBitmap(width, height, [](int x, int y) { return QColor(x % 256, y % 256, (x / 256) * 40); });
}

// Lengths of the runs of equal pixels along row y between x0 and x1 (exclusive).
std::vector<int> runs(const ImageRef& image, int y, int x0, int x1) {
    std::vector<int> lengths{1};
    for (int x = x0 + 1; x < x1; ++x) {
        if (pixelAt(image, x, y) == pixelAt(image, x - 1, y)) ++lengths.back();
        else lengths.push_back(1);
    }
    return lengths;
}

TEST(RedactionRendererTest, UnusableRectanglesGiveTheInputOrNothing) {
    const ImageRef image = makeImageRef(testing::solidBitmap(20, 10, Qt::white));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (RedactionStyle style : {RedactionStyle::opaque, RedactionStyle::pixelated}) {
        EXPECT_EQ(RedactionRenderer::render(image, {}, style), image);
        const std::vector<Rect> outside{Rect(25, 0, 5, 5), Rect(0, -8, 5, 5)};
        EXPECT_EQ(RedactionRenderer::render(image, outside, style), image);
        const std::vector<Rect> oneBad{Rect(1, 1, 3, 3), Rect(0, nan, 2, 2)};
        EXPECT_EQ(RedactionRenderer::render(image, oneBad, style), nullptr);
    }
    // Beyond the size limits nothing is drawn (the probes are 1-bit, so they stay small).
    const std::vector<Rect> one{Rect(0, 0, 1, 1)};
    EXPECT_EQ(RedactionRenderer::render(makeImageRef(QImage(262'145, 1, QImage::Format_Mono)), one), nullptr);
    EXPECT_EQ(RedactionRenderer::render(makeImageRef(QImage(8'000, 8'001, QImage::Format_Mono)), one), nullptr);
}

TEST(RedactionRendererTest, OpaqueRedactionIsBlackInsideTheImageOnly) {
    // Transparent on the left half, so the black must replace alpha too.
    const QImage source = testing::generatedBitmap(40, 30, [](int x, int y) {
        return x < 20 ? QColor(0, 0, 0, 0) : QColor(10 * (y % 20), 200, 100);
    });
    const std::vector<Rect> rects{Rect(30, 20, 30, 30), Rect(5, 5, 20, 5)}; // the first reaches past the corner
    const ImageRef redacted = RedactionRenderer::render(makeImageRef(source), rects);
    ASSERT_TRUE(redacted);
    EXPECT_EQ(redacted->size(), source.size());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = (x >= 30 && y >= 20) || (x >= 5 && x < 25 && y >= 5 && y < 10);
            ASSERT_EQ(pixelAt(redacted, x, y), (inside ? Bytes{0, 0, 0, 255} : pixelAt(source, x, y))) << x << "," << y;
        }
}

TEST(RedactionRendererTest, PixelatedCellsFollowTheShorterSide) {
    struct Case {
        Rect rect;
        int cell;
        std::vector<int> expectedRuns; // along the rectangle's middle row, left to right
    };
    const Case cases[] = {
        // 0.25 × 40 = 10 is raised to 18; cells centred on x = 30: edges at 12, 30, 48.
        {Rect(10, 10, 40, 200), 18, {2, 18, 18, 2}},
        // 0.25 × 120 = 30; centred on x = 110: edges at 20, 50, 80, 110, 140, 170, 200.
        {Rect(10, 30, 200, 120), 30, {10, 30, 30, 30, 30, 30, 30, 10}},
    };
    const ImageRef image = makeImageRef(ramp(260, 230));
    for (const Case& c : cases) {
        const std::vector<Rect> rects{c.rect};
        const ImageRef redacted = RedactionRenderer::render(image, rects, RedactionStyle::pixelated);
        ASSERT_TRUE(redacted);
        const int row = int(c.rect.midY()) + 1;
        EXPECT_EQ(runs(redacted, row, int(c.rect.minX()), int(c.rect.maxX())), c.expectedRuns) << c.cell;
        // The pixels just outside are untouched.
        EXPECT_EQ(pixelAt(redacted, int(c.rect.minX()) - 1, row), pixelAt(image, int(c.rect.minX()) - 1, row));
        EXPECT_EQ(pixelAt(redacted, int(c.rect.maxX()), row), pixelAt(image, int(c.rect.maxX()), row));
    }
}

TEST(RedactionRendererTest, PixelatedRedactionOverTransparencyIsWhite) {
    const ImageRef image = makeImageRef(testing::solidBitmap(50, 50, QColor(0, 0, 0, 0)));
    const std::vector<Rect> rects{Rect(5, 5, 40, 40)};
    const ImageRef redacted = RedactionRenderer::render(image, rects, RedactionStyle::pixelated);
    ASSERT_TRUE(redacted);
    EXPECT_EQ(pixelAt(redacted, 5, 5), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(redacted, 44, 44), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(redacted, 4, 4), (Bytes{0, 0, 0, 0}));
}

TEST(RedactionRendererTest, OverlappingPixelationsReadTheUnredactedImage) {
    // The second rectangle overlaps the first; its cells must sample the source, so its own
    // cells come out the same as when it is redacted alone.
    const ImageRef image = makeImageRef(ramp(120, 80));
    const std::vector<Rect> both{Rect(0, 0, 60, 60), Rect(40, 20, 60, 40)};
    const std::vector<Rect> second{Rect(40, 20, 60, 40)};
    const ImageRef together = RedactionRenderer::render(image, both, RedactionStyle::pixelated);
    const ImageRef alone = RedactionRenderer::render(image, second, RedactionStyle::pixelated);
    ASSERT_TRUE(together && alone);
    EXPECT_EQ(together->copy(40, 20, 60, 40), alone->copy(40, 20, 60, 40));
}

} // namespace
} // namespace zentrope
