/*
 * Renders frames around small generated pictures and checks the results by canvas size and by
 * single pixels, with no stored reference images. marked() supplies a picture whose position and
 * orientation can be read off the canvas, and frame() picks preset, aspect and mockup while the
 * colours keep their defaults. Pixel positions count from the bottom left with y upwards, so a
 * large y is near the top. The tests share no state, so their order does not matter.
 */
#include "ShareReadyFrameConfiguration.h"

#include "RenderingTestImages.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using testing::Bytes;
using testing::near;
using testing::pixelAt;

// Green with a magenta block in the upper half, left of centre: shows where the image went and
// which way up.
ImageRef marked(int width, int height) {
    return makeImageRef(testing::generatedBitmap(width, height, [=](int x, int y) {
        // The block is 4 × 4 pixels with its lower left corner a quarter across and three quarters
        // up: for 100 × 50 it covers x 25 to 28 and y 37 to 40 (150 / 4 rounds down).
        const bool mark = x >= width / 4 && x < width / 4 + 4 && y >= 3 * height / 4 && y < 3 * height / 4 + 4;
        return mark ? QColor(255, 0, 255) : QColor(0, 200, 0);
    }));
}

ShareReadyFrameConfiguration frame(ShareReadyFramePreset preset, ShareReadyFrameAspect aspect,
                                   ShareReadyFrameMockup mockup = ShareReadyFrameMockup::none) {
    ShareReadyFrameConfiguration configuration;
    configuration.preset = preset;
    configuration.aspect = aspect;
    configuration.mockup = mockup;
    return configuration;
}

TEST(ShareReadyFrameRenderingTest, NoFrameReturnsTheSameImage) {
    const ImageRef image = marked(40, 30);
    EXPECT_EQ(ShareReadyFrameConfiguration().render(image), image);
    // Paper does use a frame, so this null result cannot come from the path that hands the input
    // back unchanged.
    EXPECT_EQ(frame(ShareReadyFramePreset::paper, ShareReadyFrameAspect::automatic).render(nullptr), nullptr);
}

TEST(ShareReadyFrameRenderingTest, CanvasSizesAndImagePlacement) {
    using P = ShareReadyFramePreset;
    using A = ShareReadyFrameAspect;
    using M = ShareReadyFrameMockup;
    // The rows below fill these fields by position, so a field added anywhere but at the end
    // shifts the values of each row.
    struct Case {
        const char* name;
        ShareReadyFrameConfiguration configuration;
        QSize image, canvas;
        QPoint imageOrigin; // bottom-left corner of the image on the canvas, image space
    };
    // The sizes follow from the margin and the aspect. Slate, wide: 100 + 2 × 13 = 126 high, 126 ×
    // 16 / 9 = 224 wide, and the image is centred at x = (224 - 100) / 2 = 62. A mockup adds more
    // above the image than below it: the Mac window has 26 below and 176 - 126 = 50 above, which
    // makes room for the title bar.
    const Case cases[] = {
        {"paper, automatic", frame(P::paper, A::automatic), {100, 50}, {116, 66}, {8, 8}},
        {"slate, wide", frame(P::slate, A::wide), {100, 100}, {224, 126}, {62, 13}},
        {"paper, square", frame(P::paper, A::square), {258, 78}, {300, 300}, {21, 111}},
        {"sky, story", frame(P::sky, A::story), {100, 100}, {126, 224}, {13, 62}},
        {"ink, portrait", frame(P::ink, A::portrait), {100, 100}, {120, 150}, {10, 25}},
        {"none, Mac window", frame(P::none, A::automatic, M::macWindow), {100, 100}, {152, 176}, {26, 26}},
        {"gradient, browser", frame(P::gradient, A::automatic, M::browser), {100, 100}, {156, 188}, {28, 28}},
        {"custom, phone", frame(P::custom, A::automatic, M::phone), {100, 100}, {164, 186}, {32, 32}},
        {"transparent, automatic", frame(P::transparent, A::automatic), {100, 50}, {116, 66}, {8, 8}},
    };
    for (const Case& c : cases) {
        const ImageRef image = marked(c.image.width(), c.image.height());
        const ImageRef framed = c.configuration.render(image);
        // Stops the test on a null image, because the lines below dereference it.
        ASSERT_TRUE(framed) << c.name;
        EXPECT_EQ(framed->size(), c.canvas) << c.name;
        // One pixel inside the block on both axes, which keeps the probe off its edge. For the
        // first row: x = 8 + 25 + 1 = 34, y = 8 + 37 + 1 = 46.
        const QPoint mark(c.imageOrigin.x() + c.image.width() / 4 + 1, c.imageOrigin.y() + 3 * c.image.height() / 4 + 1);
        EXPECT_EQ(pixelAt(framed, mark.x(), mark.y()), (Bytes{255, 0, 255, 255})) << c.name;
        // The same column a quarter of the way up must be plain green. Together the two probes
        // tell an upright image from a flipped one, whose block would lie in the lower half.
        EXPECT_EQ(pixelAt(framed, mark.x(), c.imageOrigin.y() + c.image.height() / 4), (Bytes{0, 200, 0, 255}))
            << c.name;
    }
}

TEST(ShareReadyFrameRenderingTest, HalfPixelPlacementKeepsTheRoundedUpCanvas) {
    // 85 × 84 on paper, portrait: pad 7, content 99 × 98, k = 25; the image sits at (7.5, 20.5).
    const ImageRef framed =
        frame(ShareReadyFramePreset::paper, ShareReadyFrameAspect::portrait).render(marked(85, 84));
    ASSERT_TRUE(framed);
    // The aspect is 4:5, and 25 is the smallest whole k for which 4k covers 99 and 5k covers 98,
    // hence 100 × 125. The odd remainder, 100 - 85 = 15, is what puts the image on a half pixel.
    EXPECT_EQ(framed->size(), QSize(100, 125));
    // Well inside the image and away from the magenta block, so blending between neighbouring
    // pixels still mixes green with green.
    EXPECT_TRUE(near(pixelAt(framed, 50, 60), {0, 200, 0, 255}, 2));
}

TEST(ShareReadyFrameRenderingTest, BackgroundsCardsAndShadows) {
    const ImageRef image = marked(100, 50);
    const ImageRef paper = frame(ShareReadyFramePreset::paper, ShareReadyFrameAspect::automatic).render(image);
    ASSERT_TRUE(paper);
    // The canvas is 116 × 66, so (0, 65) is its top left pixel: bare background, away from the
    // card.
    EXPECT_TRUE(near(pixelAt(paper, 0, 65), {237, 241, 245, 255}, 2));
    // The card's shadow falls below the image.
    EXPECT_LT(pixelAt(paper, 58, 6)[0], 230);

    // Transparent: neither card nor shadow, and the image's corners are rounded away.
    const ImageRef clear = frame(ShareReadyFramePreset::transparent, ShareReadyFrameAspect::automatic).render(image);
    ASSERT_TRUE(clear);
    // The point that was shadow on paper: mid-width and two pixels below the image, whose lowest
    // row is y = 8.
    EXPECT_EQ(pixelAt(clear, 58, 6), (Bytes{0, 0, 0, 0}));
    // (8, 8) is the image's own bottom left pixel, cut away by the rounding; (20, 20) is 12 pixels
    // further in on both axes and keeps its full colour.
    EXPECT_EQ(pixelAt(clear, 8, 8), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(clear, 20, 20), (Bytes{0, 200, 0, 255}));

    // Gradient from the top-left corner to the bottom-right one.
    ShareReadyFrameConfiguration gradient = frame(ShareReadyFramePreset::gradient, ShareReadyFrameAspect::automatic);
    // Pure red and pure blue replace the default colours, so a swapped or mirrored gradient shows
    // at once in the corner pixels.
    gradient.gradientStart = {1, 0, 0, 1};
    gradient.gradientEnd = {0, 0, 1, 1};
    const ImageRef blended = gradient.render(image);
    ASSERT_TRUE(blended);
    const int w = blended->width(), h = blended->height();
    // y = h - 1 is the top row. The tolerance of 6 leaves room for a corner pixel that is already
    // slightly blended.
    EXPECT_TRUE(near(pixelAt(blended, 0, h - 1), {255, 0, 0, 255}, 6));
    EXPECT_TRUE(near(pixelAt(blended, w - 1, 0), {0, 0, 255, 255}, 6));
}

TEST(ShareReadyFrameRenderingTest, MockupChrome) {
    using P = ShareReadyFramePreset;
    using A = ShareReadyFrameAspect;
    using M = ShareReadyFrameMockup;
    // Positions are canvas pixels. The probes in the table all lie outside the image, so they see
    // the mockup and not the marked picture: the Mac window's image covers 26 to 125 on both axes,
    // its title bar is probed at y = 150 and its shell at x = 12.
    struct Probe {
        QPoint at;
        Bytes expected;
    };
    struct Case {
        const char* name;
        ShareReadyFrameConfiguration configuration;
        QSize image;
        std::vector<Probe> probes;
    };
    // Shell at the pad (8 for a 100-pixel image), chrome along its top edge.
    const Case cases[] = {
        {"Mac window", frame(P::none, A::automatic, M::macWindow), {100, 100},
         {{{88, 150}, {231, 234, 239, 255}},  // title bar
          {{26, 147}, {255, 94, 87, 255}},    // red window button
          {{54, 147}, {51, 199, 89, 255}},    // green window button
          {{12, 60}, {247, 248, 250, 255}}}}, // shell
        {"browser, narrow", frame(P::none, A::automatic, M::browser), {100, 100},
         // Shell (8, 8, 132, 164): narrower than 190, yet the address field is 80 wide from
         // x = 94, cut by the shell at 140.
         {{{136, 151}, {213, 218, 226, 255}}, {{100, 165}, {235, 238, 243, 255}}}},
        {"phone", frame(P::none, A::automatic, M::phone), {100, 100},
         {{{8 + 72, 8 + 10}, {5, 6, 8, 255}},     // home bar
          {{8 + 72, 8 + 166 - 25}, {5, 6, 8, 255}}, // speaker slot
          {{8 + 11, 8 + 80}, {19, 21, 26, 255}}}},  // shell
    };
    for (const Case& c : cases) {
        const ImageRef framed = c.configuration.render(marked(c.image.width(), c.image.height()));
        ASSERT_TRUE(framed) << c.name;
        for (const Probe& probe : c.probes)
            EXPECT_TRUE(near(pixelAt(framed, probe.at.x(), probe.at.y()), probe.expected, 2))
                << c.name << " at " << probe.at.x() << "," << probe.at.y();
    }
}

TEST(ShareReadyFrameRenderingTest, CanvasBeyondTheLimitsGivesNothing) {
    // 1-bit images keep the probe small; only the sizes matter before drawing.
    const ImageRef large = makeImageRef(QImage(8'000, 8'000, QImage::Format_Mono));
    // Story is 9:16, so a square of 8'000 needs a canvas at least 8'000 × 16 / 9, about 14'222,
    // high even before the margin: some 114 million pixels for an image of 64 million.
    EXPECT_EQ(frame(ShareReadyFramePreset::paper, ShareReadyFrameAspect::story).render(large), nullptr);
    const ImageRef wide = makeImageRef(QImage(262'100, 10, QImage::Format_Mono));
    // Here the length of one side matters, not the area: the image has about 2.6 million pixels,
    // but the margin widens a canvas that is already 262'100 across.
    EXPECT_EQ(frame(ShareReadyFramePreset::ink, ShareReadyFrameAspect::automatic).render(wide), nullptr);
    const ImageRef tooWide = makeImageRef(QImage(262'145, 1, QImage::Format_Mono));
    EXPECT_EQ(frame(ShareReadyFramePreset::ink, ShareReadyFrameAspect::automatic).render(tooWide), nullptr);
}

TEST(ShareReadyFrameRenderingTest, TitlesAreTheEnglishTexts) {
    // One value from each enum, so each title() overload is called once.
    EXPECT_EQ(ShareReadyFrame::title(ShareReadyFramePreset::custom), QStringLiteral("Custom colour"));
    EXPECT_EQ(ShareReadyFrame::title(ShareReadyFrameAspect::wide), QStringLiteral("Wide 16:9"));
    EXPECT_EQ(ShareReadyFrame::title(ShareReadyFrameMockup::browser), QStringLiteral("Browser window"));
}

} // namespace
} // namespace zentrope
