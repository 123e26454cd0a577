/*
 * Cuts views out of a known tall picture at chosen offsets, feeds them to the stitcher in scroll
 * order, and compares the reported movements, and the pixels where an image is made, with the
 * picture itself. A movement counts from the last accepted frame, so the expected height is the
 * first frame's height plus the movements, unless the maximum cuts it. Bands, carets, shifted
 * lines and noise drawn over the views stand for what must be kept once, tolerated or refused. A
 * stitcher carries its state from one append to the next, so the order of calls within a test
 * matters, and tables whose cases must not affect each other make a new stitcher per case.
 */
#include "ScrollingCaptureStitcher.h"

#include "ScrollingCaptureTestImages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zentrope {
namespace {

using Result = ScrollingCaptureStitcher::AppendResult;
using testing::scrollingDocument;
using testing::viewportFrame;

// For tests that expect a usable first frame; the test of refused first frames calls make itself
// to see the error.
ScrollingCaptureStitcher stitcher(ImageRef first, int maximumHeight, bool web = false) {
    auto made = ScrollingCaptureStitcher::make(std::move(first), maximumHeight, web);
    EXPECT_TRUE(made.has_value());
    return std::move(*made);
}

// Gives an empty string for a success, so that an append that should have failed shows up as a
// mismatch with the expected message instead of reading an error that is not there.
QString errorText(const std::expected<Result, CaptureError>& result) {
    return result.has_value() ? QString() : result.error().localizedDescription();
}

TEST(ScrollingCaptureStitcher, PlainScrollGivesTheDocumentRowForRow) {
    const QImage document = scrollingDocument(300, 2000);
    auto s = stitcher(viewportFrame(document, 0, 400), 20000);
    // The offsets are 150 rows apart and the movement is told against the previous frame, so the
    // answer is 150 at each step, also at offset 600. The height becomes 400 + 4 × 150 = 1000.
    for (int offset : {150, 300, 450, 600}) {
        EXPECT_EQ(s.append(viewportFrame(document, offset, 400), std::nullopt, std::nullopt), Result::appended(150));
    }
    EXPECT_EQ(s.height(), 1000);
    const auto image = s.makeImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format(), QImage::Format_RGBA8888_Premultiplied);
    // QImage's equality takes the pixel format into account, so the document is brought to the
    // stitcher's output format first.
    EXPECT_EQ(*image, document.copy(0, 0, 300, 1000).convertToFormat(QImage::Format_RGBA8888_Premultiplied));
}

TEST(ScrollingCaptureStitcher, MaximumHeightCutsTheLastStepAndEndsTheCapture) {
    const QImage document = scrollingDocument(200, 3000);
    auto s = stitcher(viewportFrame(document, 0, 1000), 1100);
    // The first frame fills 1000 of the 1100 rows, so only 100 of the 200 rows that scrolled in
    // still fit. The result nevertheless reports the whole movement of 200, not the rows kept.
    EXPECT_EQ(s.append(viewportFrame(document, 200, 1000), std::nullopt, std::nullopt), Result::limitReached(200));
    EXPECT_TRUE(s.isAtLimit());
    // At the limit a further frame is not added: the movement is 0 although the view did move, and
    // the image below still ends at row 1100.
    EXPECT_EQ(s.append(viewportFrame(document, 400, 1000), std::nullopt, std::nullopt), Result::limitReached(0));
    const auto image = s.makeImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(*image, document.copy(0, 0, 200, 1100).convertToFormat(QImage::Format_RGBA8888_Premultiplied));
}

TEST(ScrollingCaptureStitcher, WithoutStepsTheImageIsTheFirstFrameCutToTheMaximum) {
    const QImage document = scrollingDocument(120, 600);
    const struct {
        int maximum;
        int height;
    } cases[] = {{1000, 400}, {250, 250}};
    // With a maximum of 250 the first frame alone is too tall: the image is cut to 250 rows and
    // the stitcher is at its limit before any step. With 1000 there is room for the step of 100.
    // Making the image before appending also shows that a stitcher can go on after makeImage.
    for (const auto& c : cases) {
        auto s = stitcher(viewportFrame(document, 0, 400), c.maximum);
        const auto image = s.makeImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(*image, document.copy(0, 0, 120, c.height).convertToFormat(QImage::Format_RGBA8888_Premultiplied));
        EXPECT_EQ(s.append(viewportFrame(document, 100, 400), std::nullopt, std::nullopt),
                  c.maximum < 400 ? Result::limitReached(0) : Result::appended(100));
    }
}

TEST(ScrollingCaptureStitcher, StickyHeaderIsKeptOnce) {
    const QImage document = scrollingDocument(300, 2000);
    const QImage header = testing::band(300, 40, 40);
    auto frame = [&](int offset) { return testing::withBands(viewportFrame(document, offset, 400), header, {}); };
    auto s = stitcher(frame(0), 20000);
    // The header covers rows 0 to 39 of each view, while a step of 120 adds only rows 280 to 399,
    // so no later copy of the header gets in. The image has 400 + 2 × 120 = 640 rows with the
    // header at the top.
    for (int offset : {120, 240}) EXPECT_EQ(s.append(frame(offset), std::nullopt, std::nullopt), Result::appended(120));
    const auto image = s.makeImage();
    ASSERT_TRUE(image);
    const QImage expected = testing::withBands(document.copy(0, 0, 300, 640), header, {});
    EXPECT_EQ(*image, expected.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
}

TEST(ScrollingCaptureStitcher, WebContentKeepsStickyHeaderAndFooterOnce) {
    const QImage document = scrollingDocument(200, 4000);
    const QImage header = testing::band(200, 50, 30);
    const QImage footer = testing::band(200, 60, 90);
    auto frame = [&](int offset) { return testing::withBands(viewportFrame(document, offset, 1000), header, footer); };
    auto s = stitcher(frame(0), 20000, true);
    for (int offset : {300, 600, 900}) EXPECT_EQ(s.append(frame(offset), std::nullopt, std::nullopt), Result::appended(300));
    // The overlay is taken to begin a fortieth of the frame height above the footer itself: 1000 -
    // 60 - 25 = 915.
    EXPECT_EQ(s.overlayTop(), 1000 - 60 - 1000 / 40);
    const auto image = s.makeImage();
    ASSERT_TRUE(image);
    // Header, the content from under the header to the last frame's footer, the footer.
    const QImage expected = testing::withBands(document.copy(0, 0, 200, 1900), header, footer);
    EXPECT_EQ(*image, expected.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
}

// A text view's bottom border and scroll arrow stay put while the text moves; stitched in, they
// would strike through the text at every seam.
TEST(ScrollingCaptureStitcher, AViewsFixedBottomEdgeIsCutFromEveryFrame) {
    const QImage document = scrollingDocument(300, 2000);
    const QImage border = testing::band(300, 6, 11);
    auto frame = [&](int offset) { return testing::withBands(viewportFrame(document, offset, 400), {}, border); };
    auto s = stitcher(frame(0), 20000);
    // The border hides rows 394 to 399 of the first view. The next view, 150 rows further on,
    // shows that content at rows 244 to 249, which is how the image can have text there instead of
    // the border.
    for (int offset : {150, 300, 450}) EXPECT_EQ(s.append(frame(offset), std::nullopt, std::nullopt), Result::appended(150));
    const auto image = s.makeImage();
    ASSERT_TRUE(image);
    // The border ends the image once, under the content.
    const QImage expected = testing::withBands(document.copy(0, 0, 300, 400 + 450), {}, border);
    EXPECT_EQ(*image, expected.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
}

// Lines alike but for their numbers at the left edge, as in a numbered listing: a movement
// longer than the frames' overlap matches look-alike lines, which is no seam.
QImage numberedListing(int width, int height) {
    QImage page = scrollingDocument(width, height);
    for (int y = 0; y < height; ++y) {
        // Repeating the same 18 rows down the page makes it match itself at any shift by a
        // multiple of 18, apart from the marks drawn below. The row copy counts on four bytes per
        // pixel.
        const QImage body = scrollingDocument(width, 18);
        std::memcpy(page.scanLine(y), body.constScanLine(y % 18), std::size_t(width) * 4);
        for (int x = 2; x < 10; ++x) {
            if (y % 18 < 12 && testing::scrambled(std::uint32_t(y / 18), std::uint32_t(x), std::uint32_t(y % 18)) % 2)
                page.setPixel(x, y, qRgb(20, 20, 20));
        }
    }
    return page;
}

TEST(ScrollingCaptureStitcher, OnlyASeamThatMatchesRowForRowIsStitched) {
    const QImage listing = numberedListing(300, 2000);
    const auto caret = [](ImageRef frame, int top) {
        // Draws on a copy, so the frame passed in keeps its pixels.
        QImage image = frame->copy();
        for (int y = top; y < top + 16; ++y) image.setPixel(150, y, qRgb(0, 0, 0));
        return makeImageRef(image);
    };
    // Lines of the overlap drawn a row higher than the scroll moved them, as a view that places
    // its lines finer than pixels draws those whose place rounds the other way.
    const auto redrawnHigher = [&](int top, std::initializer_list<int> lines) {
        QImage image = listing.copy(0, top, 300, 400);
        for (int line : lines) {
            for (int y = line; y < line + 18; ++y)
                std::memcpy(image.scanLine(y), listing.constScanLine(top + y + 1), std::size_t(300) * 4);
        }
        return makeImageRef(image);
    };
    // Views are 400 rows tall, so a movement of 126 (seven lines) leaves 274 shared rows, and one
    // of 450 leaves none, though the lines still look alike. The four shifted lines all lie within
    // those 274 rows and change up to 72 of them, yet the seam at 126 must hold. The measured 108
    // is exactly one line short, the most tempting wrong match.
    const struct {
        const char* name;
        ImageRef next;
        std::optional<int> expected;
        std::optional<int> displacement; // none: no seam
    } cases[] = {
        {"overlapping", viewportFrame(listing, 126, 400), std::nullopt, 126},
        {"a caret shown in the overlap", caret(viewportFrame(listing, 126, 400), 40), std::nullopt, 126},
        {"moved past the overlap", viewportFrame(listing, 450, 400), std::nullopt, std::nullopt},
        {"a measured movement that is one line off", viewportFrame(listing, 126, 400), 108, 126},
        {"lines drawn a row off", redrawnHigher(126, {36, 108, 180, 234}), std::nullopt, 126},
        {"moved past the overlap, lines drawn a row off", redrawnHigher(450, {36, 108, 180}), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The same answers are required in both modes: a measured movement that the rows
        // contradict does not win for web content either.
        for (bool web : {false, true}) {
            auto s = stitcher(viewportFrame(listing, 0, 400), 20000, web);
            const auto appended = s.append(c.next, c.expected, std::nullopt);
            // Has to stop the test on a mismatch, because the comparison below reads
            // c.displacement whenever the append succeeded.
            ASSERT_EQ(appended.has_value(), c.displacement.has_value()) << c.name << web;
            if (appended) {
                EXPECT_EQ(appended->displacement, *c.displacement) << c.name << web;
            }
        }
    }
}

TEST(ScrollingCaptureStitcher, UnchangedFrameIsTheEndOfTheContent) {
    const QImage document = scrollingDocument(300, 1000);
    const struct {
        bool web;
        std::optional<int> expected;
        Result result;
    } cases[] = {
        {false, std::nullopt, Result::contentEnd()},
        {false, 100, Result::contentEnd()},
        {true, std::nullopt, Result::contentEnd()},
        // A measured movement is trusted for web content, even when the frame looks the same.
        {true, 100, Result::appended(100)},
    };
    // Outside web content the unchanged frame outweighs the measured 100, so no rows are added
    // twice.
    for (const auto& c : cases) {
        auto s = stitcher(viewportFrame(document, 0, 400), 20000, c.web);
        EXPECT_EQ(s.append(viewportFrame(document, 0, 400), c.expected, std::nullopt), c.result) << c.web;
    }
}

TEST(ScrollingCaptureStitcher, FrameThatMovedLessThanRequestedIsMeasured) {
    const QImage document = scrollingDocument(300, 2000);
    for (bool web : {false, true}) {
        auto s = stitcher(viewportFrame(document, 0, 400), 20000, web);
        // The view was asked to move 160 but moved 90, as happens near the end of the content. The
        // request is only a hint, so the measured 90 must come back; the second step, where
        // request and movement agree, brings the height to 400 + 90 + 90 = 580.
        EXPECT_EQ(s.append(viewportFrame(document, 90, 400), std::nullopt, 160), Result::appended(90)) << web;
        EXPECT_EQ(s.append(viewportFrame(document, 180, 400), std::nullopt, 90), Result::appended(90)) << web;
        const auto image = s.makeImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(*image, document.copy(0, 0, 300, 580).convertToFormat(QImage::Format_RGBA8888_Premultiplied));
    }
}

TEST(ScrollingCaptureStitcher, FailuresLeaveTheStitcherUnchanged) {
    const QImage document = scrollingDocument(300, 2000);
    auto s = stitcher(viewportFrame(document, 0, 400), 20000);
    const struct {
        ImageRef frame;
        const char* error;
    } failures[] = {
        {viewportFrame(document, 100, 399),
         "The scrolling viewport changed size during capture. The partial capture was discarded."},
        {makeImageRef(testing::noise(300, 400, 7)),
         "Zentrope could not match the scrolling frames. Custom canvases, video, and animated content are not supported."},
    };
    // Both failures go to the same stitcher, one after the other. The good frame afterwards must
    // still be matched against the first view: had a refused frame become the reference, the
    // movement of 100 would not be found.
    for (const auto& failure : failures) EXPECT_EQ(errorText(s.append(failure.frame, std::nullopt, std::nullopt)), failure.error);
    EXPECT_EQ(s.height(), 400);
    EXPECT_EQ(s.append(viewportFrame(document, 100, 400), std::nullopt, std::nullopt), Result::appended(100));
}

TEST(ScrollingCaptureStitcher, ShortFramesMatchOnlyWhenUnchanged) {
    const QImage document = scrollingDocument(300, 400);
    // At 39 rows an unchanged view is still recognised, but a movement is refused even though a
    // scroll by 10 leaves 29 rows in common.
    auto s = stitcher(viewportFrame(document, 0, 39), 20000);
    EXPECT_EQ(s.append(viewportFrame(document, 0, 39), std::nullopt, std::nullopt), Result::contentEnd());
    EXPECT_FALSE(s.append(viewportFrame(document, 10, 39), std::nullopt, std::nullopt).has_value());
}

TEST(ScrollingCaptureStitcher, FirstFrameMustBeReadable) {
    const QImage document = scrollingDocument(100, 200);
    const struct {
        ImageRef frame;
        int maximum;
    } cases[] = {{makeImageRef(QImage()), 100}, {viewportFrame(document, 0, 100), 0}, {nullptr, 100}};
    // The cases are an image without pixels, a maximum that leaves no room for a row, and a null
    // reference, which has to be caught before it is followed. All three give the same message.
    for (const auto& c : cases) {
        const auto made = ScrollingCaptureStitcher::make(c.frame, c.maximum);
        ASSERT_FALSE(made.has_value());
        EXPECT_EQ(made.error().localizedDescription(), "Zentrope could not read the scrolling capture frame.");
    }
}

TEST(ScrollingCaptureStitcher, FramesDifferBeyondTwoPerMilleOfTheFingerprint) {
    // 100 columns squeeze into 64; columns 0 and 1 both fall into the first.
    QImage base(100, 100, QImage::Format_RGB32);
    base.fill(Qt::black);
    // Painting columns 0 and 1 changes one fingerprint cell per row. Of 64 × 100 = 6400 cells two
    // per mille are 12.8, so 12 changed rows still count as the same picture and 13 do not.
    const struct {
        int changedRows;
        bool differ;
    } cases[] = {{0, false}, {12, false}, {13, true}};
    for (const auto& c : cases) {
        // QImage shares its pixels until one copy is written to, so painting `changed` leaves
        // `base` black for the next case.
        QImage changed = base;
        for (int y = 0; y < c.changedRows; ++y) {
            changed.setPixel(0, y, qRgb(255, 255, 255));
            changed.setPixel(1, y, qRgb(255, 255, 255));
        }
        EXPECT_EQ(ScrollingCaptureStitcher::framesDiffer(base, changed), c.differ) << c.changedRows;
    }
    // Frames of different height differ even where the rows they share are equal.
    EXPECT_TRUE(ScrollingCaptureStitcher::framesDiffer(base, base.copy(0, 0, 100, 99)));
}

} // namespace
} // namespace zentrope
