/*
 * Checks the comparison from whole outcomes down to its single steps. The helpers paint small
 * images and alter chosen pixels, and the outcome tests compare such pairs; the tests of grouping,
 * dilation and merging build a CaptureChangeGrid from cell pairs and need no image. Pixels and
 * cells are counted from the top left, while the expected rectangles have their origin at the
 * bottom left, so their y values run the other way. The last test covers the asynchronous route
 * and needs a running main event loop.
 */
#include "CaptureComparison.h"

#include "Dispatch.h"
#include "TestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace zentrope;
using Outcome = CaptureComparison::Outcome;

namespace {

// The default colour leaves room for the shifts used below: red 40 - 25 is 15 and blue 120 + 25 is
// 145, so no channel leaves 0 to 255.
QImage filled(int width, int height, QRgb colour = qRgb(40, 80, 120), QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// Adds `delta` to one channel (0 red, 1 green, 2 blue) of the pixel at (x, y), counted from the
// top left as image rows are.
QImage withPixelShifted(QImage image, int x, int y, int channel, int delta) {
    // The image came by value, and setPixel detaches it from the shared data, so the caller's base
    // stays as it was.
    const QRgb p = image.pixel(x, y);
    int c[3] = {qRed(p), qGreen(p), qBlue(p)};
    c[channel] += delta;
    image.setPixel(x, y, qRgb(c[0], c[1], c[2]));
    return image;
}

// Against the default fill the new colour differs by 210, 170 and 130, far over the tolerance of
// 24.
QImage withPixelsChanged(QImage image, const std::vector<QPoint>& pixels) {
    for (const QPoint& p : pixels) image.setPixel(p, qRgb(250, 250, 250));
    return image;
}

// qRgb keeps the low 8 bits of a channel, so a shift past 255 would wrap round instead of stopping
// there.
QImage allShifted(const QImage& image, int delta) {
    QImage result = image;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = result.pixel(x, y);
            result.setPixel(x, y, qRgb(qRed(p) + delta, qGreen(p) + delta, qBlue(p) + delta));
        }
    return result;
}

} // namespace

TEST(CaptureComparisonTest, OutcomesOfImagePairs) {
    const QImage base = filled(100, 100);
    struct Case {
        const char* name;
        QImage before;
        QImage after;
        Outcome expected;
    };
    // Pixel (10, 3) lies in cell column 1, row 0, which spans x 8 to 16 and, from the bottom of a
    // 100 pixel image, y 92 to 100. Padding by 6 gives x 2 to 22 and y 86 to 106, and the image
    // edge cuts the top to 100: Rect(2, 86, 20, 14). A difference of exactly 24 still counts as
    // unchanged.
    const std::vector<Case> cases = {
        {"identical", base, base, Outcome::unchanged()},
        {"every channel within tolerance", base, allShifted(base, 24), Outcome::unchanged()},
        {"one blue step over tolerance", base, withPixelShifted(base, 10, 3, 2, 25),
         Outcome::changed({Rect(2, 86, 20, 14)})},
        {"one step below in red", base, withPixelShifted(base, 50, 50, 0, -25),
         Outcome::changed({Rect(42, 38, 20, 20)})},
        {"height differs", base, filled(100, 101), Outcome::sizeMismatch()},
        {"width differs", base, filled(101, 100), Outcome::sizeMismatch()},
        // The last cell column and row are 5 pixels; the region stops at the image edge.
        {"narrow last cell", filled(21, 21), withPixelShifted(filled(21, 21), 20, 20, 1, 60),
         Outcome::changed({Rect(10, 0, 11, 11)})},
        // Far apart: two regions, the one nearer the top of the image first.
        {"two regions, top first", base, withPixelsChanged(base, {{90, 90}, {5, 5}}),
         Outcome::changed({Rect(0, 86, 14, 14), Rect(82, 0, 18, 18)})},
        {"same row, left first", base, withPixelsChanged(base, {{90, 5}, {5, 5}}),
         Outcome::changed({Rect(0, 86, 14, 14), Rect(82, 86, 18, 14)})},
    };
    for (const Case& c : cases) EXPECT_EQ(CaptureComparison::outcome(c.before, c.after), c.expected) << c.name;
}

TEST(CaptureComparisonTest, PixelLayoutsOfOneColourCompareEqual) {
    const QImage rgb = filled(30, 20, qRgb(200, 100, 50));
    struct Case {
        const char* name;
        QImage after;
    };
    const std::vector<Case> cases = {
        {"premultiplied alpha", rgb.convertToFormat(QImage::Format_ARGB32_Premultiplied)},
        {"RGBA byte order", rgb.convertToFormat(QImage::Format_RGBA8888)},
        {"RGBX byte order", rgb.convertToFormat(QImage::Format_RGBX8888)},
        {"24-bit", rgb.convertToFormat(QImage::Format_RGB888)},
    };
    // Both orders are tried because the layout of one image can decide how the other is converted.
    for (const Case& c : cases) {
        EXPECT_EQ(CaptureComparison::outcome(rgb, c.after), Outcome::unchanged()) << c.name;
        EXPECT_EQ(CaptureComparison::outcome(c.after, rgb), Outcome::unchanged()) << c.name;
    }
}

TEST(CaptureComparisonTest, PaddingByteOfOpaquePixelsIsNotAChange) {
    // Screen grabs leave the unused byte of 32-bit RGB pixels as the server sends it.
    QImage zeroPadded(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y) {
        auto* line = reinterpret_cast<QRgb*>(zeroPadded.scanLine(y));
        // Written straight into the scan line, because setPixel on Format_RGB32 would set the top
        // byte to 0xff.
        for (int x = 0; x < 16; ++x) line[x] = 0x00336699;
    }
    // The same colour with 0xff in the top byte, so the two images differ in nothing else.
    const QImage full = filled(16, 16, qRgb(0x33, 0x66, 0x99));
    EXPECT_EQ(CaptureComparison::outcome(zeroPadded, full), Outcome::unchanged());
    EXPECT_EQ(CaptureComparison::outcome(full.convertToFormat(QImage::Format_ARGB32_Premultiplied), zeroPadded),
              Outcome::unchanged());
}

TEST(CaptureComparisonTest, ImagesBeyondTheSizeLimitsFail) {
    // One bit per pixel keeps the fixtures small; the limits are counted in pixels.
    const QImage tooWide(262'145, 1, QImage::Format_Mono);
    // 64,008,000 pixels with both sides far below 262,145, so the pixel count is what fails here,
    // not a side.
    const QImage tooMany(8'001, 8'000, QImage::Format_Mono);
    // A null image fails too, as the last check shows, so an allocation that failed would let the
    // checks below pass for the wrong reason.
    ASSERT_FALSE(tooWide.isNull());
    ASSERT_FALSE(tooMany.isNull());
    EXPECT_EQ(CaptureComparison::outcome(tooWide, tooWide), Outcome::failed());
    EXPECT_EQ(CaptureComparison::outcome(tooMany, tooMany), Outcome::failed());
    EXPECT_EQ(CaptureComparison::outcome(QImage(), QImage()), Outcome::failed());
}

TEST(CaptureComparisonTest, ScatteredChangesAreGroupedWithWiderRadii) {
    // Changed cells four apart: 225 boxes at radius 1, one group from radius 2 on.
    std::vector<std::pair<int, int>> close;
    for (int row = 0; row < 60; row += 4)
        for (int column = 0; column < 60; column += 4) close.emplace_back(column, row);
    // 225 boxes exceed maximumMarkers, so a wider radius is tried. The group spans cells 0 to 56,
    // or 456 pixels; padding adds 6 on the right and at the bottom, and the other two sides are
    // cut at the image edge, giving 462.
    const std::vector<Rect> grouped = CaptureComparison::regions(CaptureChangeGrid(60, 60, close), Size{480, 480});
    EXPECT_EQ(grouped, (std::vector<Rect>{Rect(0, 18, 462, 462)}));

    // Forty cells apart stay separate even at the widest radius; all 100 regions come back.
    std::vector<std::pair<int, int>> far;
    for (int row = 0; row < 400; row += 40)
        for (int column = 0; column < 400; column += 40) far.emplace_back(column, row);
    // At radius 16, neighbours reach cells 16 and 24, so cells 17 to 23 still part them. The
    // marker limit widens the grouping but drops no region.
    const std::vector<Rect> separate = CaptureComparison::regions(CaptureChangeGrid(400, 400, far), Size{3200, 3200});
    ASSERT_EQ(separate.size(), 100u);
    EXPECT_EQ(separate.front(), Rect(0, 3186, 14, 14));
    EXPECT_EQ(separate[1], Rect(314, 3186, 20, 14));
}

TEST(CaptureComparisonTest, OverlappingRegionsAreMerged) {
    // An L of changed cells and a lone cell inside its corner: separate groups, but the lone
    // cell's rectangle lies within the L's, so one region comes back.
    std::vector<std::pair<int, int>> cells{{6, 6}};
    // Cell (0, 0) is added twice; a repeated pair just marks the same cell again.
    for (int i = 0; i <= 10; ++i) {
        cells.emplace_back(i, 0);
        cells.emplace_back(0, i);
    }
    const CaptureChangeGrid grid(13, 13, cells);
    ASSERT_EQ(CaptureComparison::cellBoxes(grid, 1).size(), 2u);
    // The L spans pixels 0 to 88, padded to 94; the lone cell's 48 to 56 becomes 42 to 62, inside
    // it both ways.
    EXPECT_EQ(CaptureComparison::regions(grid, Size{100, 100}), (std::vector<Rect>{Rect(0, 6, 94, 94)}));
    // The first two rectangles meet only through the third, so merging has to go on until no
    // overlap is left.
    EXPECT_EQ(CaptureComparison::merged({Rect(0, 0, 10, 10), Rect(30, 30, 5, 5), Rect(8, 8, 25, 25)}),
              (std::vector<Rect>{Rect(0, 0, 35, 35)}));
    // Sharing the edge at x = 10 is not an overlap.
    EXPECT_EQ(CaptureComparison::merged({Rect(0, 0, 10, 10), Rect(10, 0, 5, 5)}),
              (std::vector<Rect>{Rect(0, 0, 10, 10), Rect(10, 0, 5, 5)}));
}

TEST(CaptureComparisonTest, BoxesHoldOnlyTheChangedCells) {
    // Linked by dilation, the box spans the changed cells, not their dilated neighbours.
    const CaptureChangeGrid grid(10, 10, {{2, 2}, {4, 5}, {9, 9}});
    using Box = CaptureComparison::CellBox;
    // At radius 1 the first two cells grow to rows 1 to 3 and 4 to 6 and share column 3, so they
    // touch and link; (9, 9) grows back to 8 and stays apart. At radius 4 it reaches 5 and joins
    // them.
    EXPECT_EQ(CaptureComparison::cellBoxes(grid, 1), (std::vector<Box>{{2, 2, 4, 5}, {9, 9, 9, 9}}));
    EXPECT_EQ(CaptureComparison::cellBoxes(grid, 4), (std::vector<Box>{{2, 2, 9, 9}}));
    EXPECT_TRUE(CaptureComparison::cellBoxes(CaptureChangeGrid(0, 5), 1).empty());
}

TEST(CaptureComparisonTest, DilationGrowsASquareClippedToTheGrid) {
    const CaptureChangeGrid corner(4, 3, {{0, 0}});
    const CaptureChangeGrid expected(4, 3, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}});
    // The full square would be 5 by 5 cells; the corner leaves columns and rows 0 to 2, and column
    // 3 stays clear.
    EXPECT_EQ(CaptureComparison::dilated(corner.cells, 4, 3, 2), expected.cells);
    EXPECT_EQ(CaptureComparison::dilated(corner.cells, 4, 3, 0), corner.cells);
}

TEST(CaptureComparisonTest, GridIgnoresNegativeSizesAndOutsidePairs) {
    EXPECT_EQ(CaptureChangeGrid(-3, 4).cells.size(), 0u);
    EXPECT_EQ(CaptureChangeGrid(-3, 4).columns, 0);
    // In row-major order (1, 1) is index 1 * 3 + 1 = 4. Without a column check (3, 0) would land
    // on index 3, which is cell (0, 1).
    const CaptureChangeGrid grid(3, 2, {{1, 1}, {3, 0}, {-1, 0}, {0, 2}});
    EXPECT_EQ(grid.cells, (std::vector<bool>{false, false, false, false, true, false}));
}

TEST(CaptureComparisonTest, NoticesForEveryOutcome) {
    // The number in the notice is the count of regions.
    EXPECT_EQ(CaptureComparison::notice(Outcome::changed({Rect(0, 0, 1, 1), Rect(2, 2, 1, 1), Rect(4, 4, 1, 1)})),
              QStringLiteral("Changes found: 3"));
    EXPECT_EQ(CaptureComparison::notice(Outcome::unchanged()),
              QStringLiteral("No changes since the last capture of this area."));
    EXPECT_EQ(CaptureComparison::notice(Outcome::sizeMismatch()),
              QStringLiteral("This area is a different size now, so it could not be compared."));
    EXPECT_EQ(CaptureComparison::notice(Outcome::failed()), QStringLiteral("Zentrope could not compare these captures."));
}

TEST(CaptureComparisonTest, CompareDeliversOnceOnTheMainQueue) {
    const ImageRef before = makeImageRef(filled(64, 64));
    const ImageRef after = makeImageRef(withPixelShifted(filled(64, 64), 1, 1, 0, 100));
    int calls = 0;
    std::optional<Outcome> received;
    bool onMainThread = false;
    CaptureComparison::compare(before, after, [&](Outcome outcome) {
        ++calls;
        received = std::move(outcome);
        onMainThread = platform::isMainThread();
    });
    // The completion arrives through the main queue, so this thread has to run its event loop
    // while it waits.
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return calls > 0; }));
    // Runs the loop a little longer so that a second delivery would show up in the count.
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMainThread);
    // Cell (0, 0) of a 64 pixel image spans y 56 to 64; padding lowers it to 50.
    EXPECT_EQ(received, Outcome::changed({Rect(0, 50, 14, 14)}));
}
