#include "HandoffBoard.h"
#include "HandoffBoardRenderer.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

ActiveCapture colouredCapture(int width, int height, QColor color = Qt::darkCyan) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    return ActiveCapture(makeImageRef(image));
}

HandoffBoard board(std::initializer_list<QSize> sizes) {
    HandoffBoard result;
    for (QSize size : sizes) result.add(colouredCapture(size.width(), size.height()));
    return result;
}

TEST(HandoffBoardTest, holdsSixCardsInOrderAndRefusesTheSeventh) {
    HandoffBoard board;
    std::vector<ActiveCapture> captures;
    for (int i = 0; i < 6; ++i) {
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
    const QString family = QStringLiteral("👨‍👩‍👧");
    board.updateCaption(family.repeated(200), 0);
    EXPECT_EQ(board.cards()[0].caption, family.repeated(120));
    board.updateCaption(QStringLiteral("x").repeated(200), 0);
    EXPECT_EQ(board.cards()[0].caption.size(), 120);
    board.updateCaption(QStringLiteral("  Login "), 0);
    EXPECT_EQ(board.cards()[0].caption, QStringLiteral("  Login "));
    board.updateCaption(QStringLiteral("lost"), 1);
    board.updateCaption(QStringLiteral("lost"), -1);
    EXPECT_EQ(board.cards()[0].caption, QStringLiteral("  Login "));
    EXPECT_EQ(board.guideSteps().front().caption, QStringLiteral("Login"));
}

TEST(HandoffBoardRendererTest, sizesFollowTheFittedCards) {
    struct Case {
        std::initializer_list<QSize> captures;
        int height;
    };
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
    EXPECT_FALSE(HandoffBoardRenderer::render(board({{400, 300}})));
    EXPECT_FALSE(HandoffBoardRenderer::render(HandoffBoard()));
}

TEST(HandoffBoardRendererTest, picturesAreFittedNeverEnlargedAndCentredOnHalfPixels) {
    const HandoffBoard fitted = board({{2139, 1000}, {1, 1}, {20000, 100}, {100, 40000}});
    const auto cards = HandoffBoardRenderer::layout(fitted);
    EXPECT_EQ(cards[0].image, QRectF(80.5, 48 + 88, 1279, 598));
    EXPECT_EQ(cards[1].image.size(), QSizeF(1, 1));
    EXPECT_EQ(cards[1].card.height(), 121);
    EXPECT_EQ(cards[2].image.size(), QSizeF(1280, 6));
    EXPECT_EQ(cards[3].image.size(), QSizeF(2, 900));
    EXPECT_EQ(cards[1].card.top(), cards[0].card.bottom() + 32);
}

TEST(HandoffBoardRendererTest, drawsCardsBadgesAndPicturesWhereTheLayoutSays) {
    HandoffBoard two;
    two.add(colouredCapture(400, 300, Qt::red));
    two.add(colouredCapture(400, 300, Qt::blue));
    two.updateCaption(QStringLiteral("   \n "), 0);
    const QImage image = *HandoffBoardRenderer::render(two);
    EXPECT_EQ(image.pixelColor(720, 48 + 88 + 150), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(720, 48 + 420 + 32 + 88 + 150), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(60, 48 + 200), QColor(Qt::white));
    // A blank caption draws nothing in its box.
    for (int x = 48 + 84; x < 48 + 84 + 400; x += 7) EXPECT_EQ(image.pixelColor(x, 48 + 50), QColor(Qt::white));
    const QColor badge = image.pixelColor(48 + 32 + 4, 48 + 32 + 18);
    EXPECT_GT(badge.blue(), badge.green());
}

} // namespace
} // namespace zentrope
