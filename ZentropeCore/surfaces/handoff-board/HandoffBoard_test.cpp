/*
 * Checks the board's rules for cards and captions, then the geometry and pixels of the picture
 * drawn from it. Boards are built from plain coloured captures, so a single pixel tells which
 * capture was drawn at a spot. Most expected numbers come from one layout: a canvas 1440 wide, a
 * margin of 48, gaps of 32 between cards, and cards 120 higher than their picture, which starts 88
 * below the card's top. The tests of layout() pin the rectangles, and those of render() confirm
 * that the drawing follows them.
 */
#include "HandoffBoard.h"
#include "HandoffBoardRenderer.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

ActiveCapture colouredCapture(int width, int height, QColor color = Qt::darkCyan) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    return ActiveCapture(makeImageRef(image));
}

// Builds a board with one card for each size, in order. Sizes past the sixth would be dropped
// silently, as the result of add() is not checked.
HandoffBoard board(std::initializer_list<QSize> sizes) {
    HandoffBoard result;
    for (QSize size : sizes) result.add(colouredCapture(size.width(), size.height()));
    return result;
}

TEST(HandoffBoardTest, holdsSixCardsInOrderAndRefusesTheSeventh) {
    HandoffBoard board;
    std::vector<ActiveCapture> captures;
    for (int i = 0; i < 6; ++i) {
        // Widths from 10 to 15 keep the captures different, so the final loop would notice a wrong
        // order.
        captures.push_back(colouredCapture(10 + i, 10));
        EXPECT_TRUE(board.add(captures.back()));
    }
    EXPECT_FALSE(board.canAdd());
    EXPECT_FALSE(board.add(colouredCapture(99, 99)));
    ASSERT_EQ(board.cards().size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(board.cards()[std::size_t(i)].capture, captures[std::size_t(i)]);
}

TEST(HandoffBoardTest, captionsKeepTheirFirst120GraphemesUntrimmedAndIgnoreBadIndexes) {
    HandoffBoard board;
    board.add(colouredCapture(4, 4));
    // One visible character made of several code points: 8 UTF-16 units. Counting units instead of
    // graphemes would keep far too few, or cut one in half.
    const QString family = QStringLiteral("👨‍👩‍👧");
    board.updateCaption(family.repeated(200), 0);
    EXPECT_EQ(board.cards()[0].caption, family.repeated(120));
    board.updateCaption(QStringLiteral("x").repeated(200), 0);
    EXPECT_EQ(board.cards()[0].caption.size(), 120);
    board.updateCaption(QStringLiteral("  Login "), 0);
    EXPECT_EQ(board.cards()[0].caption, QStringLiteral("  Login "));
    // With one card only index 0 exists; 1 and -1 are just outside either end, and both calls
    // leave the caption alone.
    board.updateCaption(QStringLiteral("lost"), 1);
    board.updateCaption(QStringLiteral("lost"), -1);
    EXPECT_EQ(board.cards()[0].caption, QStringLiteral("  Login "));
    // The board keeps the spaces as typed; they are trimmed only for the guide's steps.
    EXPECT_EQ(board.guideSteps().front().caption, QStringLiteral("Login"));
}

TEST(HandoffBoardRendererTest, sizesFollowTheFittedCards) {
    struct Case {
        std::initializer_list<QSize> captures;
        int height;
    };
    // First case: 2880 × 1800 shrinks to 1280 × 800 and 1000 × 400 stays, so the height is 48 +
    // 920 + 32 + 520 + 48 = 1568. In the second, each picture becomes 1280 × 720: 6 × 840 + 5 × 32
    // + 96 = 5296.
    const Case cases[] = {
        {{{2880, 1800}, {1000, 400}}, 1568},
        {{{1920, 1080}, {1920, 1080}, {1920, 1080}, {1920, 1080}, {1920, 1080}, {1920, 1080}}, 5296},
        {{{400, 300}, {400, 300}, {400, 300}}, 1420},
    };
    for (const Case& each : cases) {
        const std::optional<QImage> image = HandoffBoardRenderer::render(board(each.captures));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), QSize(1440, each.height));
        EXPECT_EQ(image->pixelColor(0, 0), QColor(240, 240, 240));
    }
    // Below two cards there is no picture at all, which is how copy and save learn that the board
    // is not ready.
    EXPECT_FALSE(HandoffBoardRenderer::render(board({{400, 300}})));
    EXPECT_FALSE(HandoffBoardRenderer::render(HandoffBoard()));
}

TEST(HandoffBoardRendererTest, picturesAreFittedNeverEnlargedAndCentredOnHalfPixels) {
    const HandoffBoard fitted = board({{2139, 1000}, {1, 1}, {20000, 100}, {100, 40000}});
    const auto cards = HandoffBoardRenderer::layout(fitted);
    // A picture 1279 wide on the 1440 canvas leaves (1440 − 1279) / 2 = 80.5 on each side; the
    // half pixel is kept, not rounded.
    EXPECT_EQ(cards[0].image, QRectF(80.5, 48 + 88, 1279, 598));
    EXPECT_EQ(cards[1].image.size(), QSizeF(1, 1));
    // The 1 × 1 capture is not enlarged, so its card is 1 + 120 high.
    EXPECT_EQ(cards[1].card.height(), 121);
    // The scale is 1280 / 20000 = 0.064, and the height of 6.4 comes out as 6.
    EXPECT_EQ(cards[2].image.size(), QSizeF(1280, 6));
    EXPECT_EQ(cards[1].card.top(), cards[0].card.bottom() + 32);
    EXPECT_EQ(cards[0].pieces.size(), 1u);
}

// Fitted into 1280 × 900 like the others, a scrolling capture came out a sliver (71 × 900 of a
// 670 × 8416 one): tall captures are cut into columns, in reading order, at a readable scale.
TEST(HandoffBoardRendererTest, TallCapturesAreCutIntoColumnsThatKeepThemReadable) {
    const struct {
        // At 1200 × 2000 one column is still enough, at a scale of 900 / 2000 = 0.45. At 1000 ×
        // 3000 two columns of about 1500 rows fit at 0.6, each 600 wide and 900 high.
        QSize capture;
        std::size_t columns;
        double smallestScale;
    } cases[] = {{{670, 8416}, 3, 0.6}, {{1200, 2000}, 1, 0.45}, {{1000, 3000}, 2, 0.6}, {{100, 40000}, 15, 0.6}, {{2, 200000}, 32, 0.01}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.capture.height());
        const auto cards = HandoffBoardRenderer::layout(board({test.capture, {400, 300}}));
        const auto& pieces = cards[0].pieces;
        ASSERT_EQ(pieces.size(), test.columns);
        double row = 0;
        for (const auto& piece : pieces) {
            // Each piece starts at the row where the one before ended, so no row is lost or shown
            // twice; the check after the loop makes sure that the last row is reached.
            EXPECT_EQ(piece.source.top(), row);
            row = piece.source.bottom();
            EXPECT_GE(piece.target.width() / piece.source.width(), test.smallestScale);
            EXPECT_LE(piece.target.height(), 1800);
            // All columns start at the same height, level with the top of the picture area.
            EXPECT_EQ(piece.target.top(), cards[0].card.top() + 88);
        }
        EXPECT_EQ(row, test.capture.height());
        EXPECT_LE(cards[0].image.width(), 1280);
        // The middle of the 1440 canvas: the columns are centred as a group.
        EXPECT_EQ(cards[0].image.center().x(), 720);
        EXPECT_EQ(cards[0].card.height(), cards[0].image.height() + 120);
    }
}

TEST(HandoffBoardRendererTest, EachColumnShowsItsOwnRowsOfTheCapture) {
    QImage tall(600, 3000, QImage::Format_RGBA8888_Premultiplied);
    tall.fill(Qt::red);
    // The temporary painter is gone at the end of this statement, so the image is complete before
    // it is wrapped as a capture.
    QPainter(&tall).fillRect(0, 1500, 600, 1500, Qt::blue);
    HandoffBoard two;
    two.add(ActiveCapture(makeImageRef(tall)));
    two.add(colouredCapture(400, 300, Qt::green));
    const auto cards = HandoffBoardRenderer::layout(two);
    ASSERT_EQ(cards[0].pieces.size(), 2u);
    const QImage image = *HandoffBoardRenderer::render(two);
    // The middle of each column is far from the seam near row 1500, so a small shift of the cut
    // does not matter.
    EXPECT_EQ(image.pixelColor(cards[0].pieces[0].target.center().toPoint()), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(cards[0].pieces[1].target.center().toPoint()), QColor(Qt::blue));
}

// A scrolled page of numbered steps, with a sidebar's edge down its left: the even cut (row
// 1500) runs through a line of text; the seam falls between lines instead, where the row holds
// nothing but the background and the edge, and every row still shows once.
TEST(HandoffBoardRendererTest, ColumnsEndBetweenLinesOfText) {
    QImage page(600, 3000, QImage::Format_RGBA8888_Premultiplied);
    page.fill(Qt::white);
    {
        // The inner scope ends the painter before the page is read and captured.
        QPainter painter(&page);
        painter.fillRect(0, 0, 120, 3000, QColor(230, 232, 240));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int step = 0; step < 3000 / 22; ++step)
            painter.drawText(QPointF(140, 22 * step + 8), QStringLiteral("Step %1 Open the settings and look").arg(step));
    }
    // Tells whether a row holds text. It starts at x = 121, past the sidebar, whose colour would
    // otherwise count as ink in each row.
    const auto ink = [&](int y) {
        for (int x = 121; x < page.width(); ++x)
            if (page.pixelColor(x, y) != QColor(Qt::white)) return true;
        return false;
    };
    // Guards the premise: the line with its baseline at 22 × 68 + 8 = 1504 crosses row 1500, so an
    // even cut would go through letters.
    ASSERT_TRUE(ink(1500));
    HandoffBoard two;
    two.add(ActiveCapture(makeImageRef(page)));
    two.add(colouredCapture(400, 300, Qt::green));
    const auto pieces = HandoffBoardRenderer::layout(two)[0].pieces;
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].source.top(), 0);
    EXPECT_EQ(pieces[1].source.top(), pieces[0].source.bottom());
    EXPECT_EQ(pieces[1].source.bottom(), 3000);
    const int seam = int(pieces[1].source.top());
    EXPECT_LT(seam, 1500);
    // Lines repeat every 22 rows, so a gap is found well within 40 rows above the even cut.
    EXPECT_GT(seam, 1500 - 40);
    EXPECT_FALSE(ink(seam));
    for (const auto& piece : pieces) EXPECT_LE(piece.target.height(), 1800);
}

TEST(HandoffBoardRendererTest, drawsCardsBadgesAndPicturesWhereTheLayoutSays) {
    HandoffBoard two;
    two.add(colouredCapture(400, 300, Qt::red));
    two.add(colouredCapture(400, 300, Qt::blue));
    // Only white space, including a line break, to show that such a caption counts as blank.
    two.updateCaption(QStringLiteral("   \n "), 0);
    const QImage image = *HandoffBoardRenderer::render(two);
    // The middle of the first picture: margin 48, picture offset 88, then half of its 300 rows.
    // The second lies one card (420) and one gap (32) lower.
    EXPECT_EQ(image.pixelColor(720, 48 + 88 + 150), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(720, 48 + 420 + 32 + 88 + 150), QColor(Qt::blue));
    // Inside the first card but left of its picture, which spans x = 520 to 920, so the white of
    // the card shows.
    EXPECT_EQ(image.pixelColor(60, 48 + 200), QColor(Qt::white));
    // A blank caption draws nothing in its box.
    for (int x = 48 + 84; x < 48 + 84 + 400; x += 7) EXPECT_EQ(image.pixelColor(x, 48 + 50), QColor(Qt::white));
    // A point 4 pixels inside the badge's left edge. Only the balance of blue over green is
    // tested, not an exact colour.
    const QColor badge = image.pixelColor(48 + 32 + 4, 48 + 32 + 18);
    EXPECT_GT(badge.blue(), badge.green());
}

} // namespace
} // namespace zentrope
