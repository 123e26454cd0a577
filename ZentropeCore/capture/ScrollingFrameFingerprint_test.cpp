/*
 * Checks frame fingerprints against synthetic pages whose true movement is known. A scroll is
 * imitated by cutting two strips of equal height from one page, the second further down; starting
 * d rows lower means the content moved up by d, which is the number the comparisons should report.
 * Repeating pages and look-alike lines supply several plausible movements, while painted bands
 * supply the parts that stay put.
 */
#include "ScrollingFrameFingerprint.h"

#include "ScrollingCaptureTestImages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zentrope {
namespace {

using testing::scrollingDocument;

// The image must not be empty: EXPECT_TRUE records a failure but does not stop the test before the
// dereference.
ScrollingFrameFingerprint fingerprint(const QImage& image) {
    auto made = ScrollingFrameFingerprint::make(image);
    EXPECT_TRUE(made.has_value());
    return *made;
}

// Keep top + height within the page, since QImage::copy fills whatever lies outside it with blank
// pixels.
ScrollingFrameFingerprint rows(const QImage& page, int top, int height) {
    return fingerprint(page.copy(0, top, page.width(), height));
}

TEST(ScrollingFrameFingerprint, SqueezesColumnsAndStoresTheBottomRowFirst) {
    QImage image(128, 3, QImage::Format_RGBA8888_Premultiplied);
    const QRgb rows[] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 0, 0)};
    for (int y = 0; y < 3; ++y) {
        // Two source pixels share each of the 64 columns, so the middle row pairs 0 with 200 and
        // rounds to (200 + 1) / 2 = 100.
        for (int x = 0; x < 128; ++x) image.setPixel(x, y, y == 1 && x % 2 ? qRgb(200, 200, 200) : rows[y]);
    }
    const auto print = fingerprint(image);
    EXPECT_EQ(print.width(), 64);
    EXPECT_EQ(print.height(), 3);
    EXPECT_EQ(print.bytes()[0], 0);         // bottom row
    EXPECT_EQ(print.bytes()[64], 100);      // middle row: black and light grey averaged
    EXPECT_EQ(print.bytes()[2 * 64], 255);  // top row
    EXPECT_FALSE(ScrollingFrameFingerprint::make(QImage()).has_value());
}

TEST(ScrollingFrameFingerprint, NarrowFramesStayInsideTheirRows) {
    const QImage wide = scrollingDocument(200, 600);
    // Below 20 columns the side margin is fixed at 1; at widths 1 and 2 that would leave no band,
    // so band() has to clamp it.
    for (int width : {1, 2, 3, 19}) {
        const QImage page = wide.copy(20, 0, width, 600);
        EXPECT_EQ(rows(page, 0, 200).displacement(rows(page, 0, 200), std::nullopt), 0) << width;
        // The results are dropped on purpose: these two calls only drive the row and column
        // indexing at a real movement.
        rows(page, 0, 200).displacement(rows(page, 40, 200), std::nullopt);
        rows(page, 0, 200).fixedOverlayTop(rows(page, 40, 200), 40);
    }
}

TEST(ScrollingFrameFingerprint, ExpectedDisplacementDecidesBetweenEqualMatches) {
    // A page that repeats every 100 rows, moved by 50, matches equally well at 50, 150, 250 and 350.
    const QImage tile = scrollingDocument(200, 100);
    QImage page(200, 900, tile.format());
    for (int y = 0; y < 900; ++y) std::memcpy(page.scanLine(y), tile.constScanLine(y % 100), 800);
    const auto before = rows(page, 0, 400);
    const auto after = rows(page, 50, 400);
    // With 400 rows the search ends at 376, so 350 is the last match. Without a hint a later near
    // tie replaces an earlier one, giving 350; with a hint the nearest match wins.
    const struct {
        std::optional<int> expected;
        int result;
    } cases[] = {{std::nullopt, 350}, {50, 50}, {150, 150}, {250, 250}};
    for (const auto& c : cases) EXPECT_EQ(before.displacement(after, c.expected), c.result) << c.expected.value_or(-1);
}

// A listing whose lines look alike once squeezed, as a log or numbered lines do: the same marks
// on every 18-row line but for a small number-like patch near the left edge.
QImage listing(int width, int height) {
    const QImage marks = scrollingDocument(width, 18);
    QImage page(width, height, marks.format());
    for (int y = 0; y < height; ++y) {
        std::memcpy(page.scanLine(y), marks.constScanLine(y % 18), std::size_t(width) * 4);
        if (y % 18 >= 12) continue;
        // Seeding with y / 18 gives each line its own patch. At width 600 it touches only squeezed
        // columns 4 and 5 of the 58 compared, so the mean difference hardly notices it, but the
        // row hashes do.
        for (int x = 40; x < 52; ++x) {
            if (testing::scrambled(std::uint32_t(y / 18), std::uint32_t(x / 2), std::uint32_t(y % 18)) % 2)
                page.setPixel(x, y, qRgb(30, 30, 30));
        }
    }
    return page;
}

TEST(ScrollingFrameFingerprint, LookAlikeLinesAreToldApartByTheirPixels) {
    const QImage page = listing(600, 3000);
    const auto before = rows(page, 0, 400);
    // All movements are multiples of the 18-row pitch, so squeezed rows line up at many
    // displacements and exact hashes must decide. 540 exceeds the 400 rows of a frame: no line is
    // shared, too few rows reappear anywhere, and the answer is none.
    const struct {
        int moved;
        std::optional<int> displacement;
    } cases[] = {{180, 180}, {126, 126}, {0, 0}, {540, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(before.displacement(rows(page, c.moved, 400), std::nullopt), c.displacement) << c.moved;
}

TEST(ScrollingFrameFingerprint, ChangedRowsLieBetweenWhatStaysPut) {
    const QImage page = listing(600, 3000);
    const QImage title = testing::band(600, 30, 1);
    const QImage buttons = testing::band(600, 50, 2);
    const auto before = fingerprint(testing::withBands(page.copy(0, 0, 600, 480), title, buttons));
    // Moving by 180, ten whole lines, puts the same marks in the same place, so only the patches
    // in rows 0 to 11 of a line differ: from 2 * 18 = 36 to 23 * 18 + 11 = 425.
    const auto after = fingerprint(testing::withBands(page.copy(0, 180, 600, 480), title, buttons));
    // Between the bands, rows 30 to 35 and 426 to 429 fall between lines in both frames.
    EXPECT_EQ(before.changedRows(after), (ScrollingFrameFingerprint::RowSpan{36, 425}));
    EXPECT_EQ(before.changedRows(before), std::nullopt);
}

TEST(ScrollingFrameFingerprint, FixedBandAtTheBottom) {
    const QImage page = scrollingDocument(200, 3000);
    // The reported top lies 1000 / 40 = 25 rows above the band as clearance. A 350-row band would
    // take 375 rows with it, more than a third of the frame, and is therefore refused.
    const struct {
        int bandHeight;
        std::optional<int> top;
    } cases[] = {{0, std::nullopt}, {60, 1000 - 60 - 25}, {350, std::nullopt}};
    for (const auto& c : cases) {
        const QImage footer = c.bandHeight ? testing::band(200, c.bandHeight, 5) : QImage();
        const auto before = fingerprint(testing::withBands(page.copy(0, 0, 200, 1000), QImage(), footer));
        const auto after = fingerprint(testing::withBands(page.copy(0, 300, 200, 1000), QImage(), footer));
        EXPECT_EQ(before.fixedOverlayTop(after, 300), c.top) << c.bandHeight;
    }
}

TEST(ScrollingFrameFingerprint, HintIsConsistentOnlyWithTheRealMovement) {
    const QImage page = scrollingDocument(300, 1000);
    const auto before = rows(page, 0, 400);
    const auto after = rows(page, 120, 400);
    // Hints of 0 and 400 fail the range check before any row is compared; 150 and 90 are each 30
    // rows off and fail because over a third of the compared rows mismatch.
    const std::pair<int, bool> cases[] = {{120, true}, {150, false}, {90, false}, {0, false}, {400, false}};
    for (const auto& [hint, consistent] : cases) EXPECT_EQ(before.isConsistent(after, hint), consistent) << hint;
}

} // namespace
} // namespace zentrope
