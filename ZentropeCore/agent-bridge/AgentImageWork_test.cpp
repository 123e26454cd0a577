/*
 * Checks what an agent is told and sent about images: the scaled size, the PNG, box coordinates,
 * summaries, the capture history and the comparison of two captures. Blank white images stand in
 * for screenshots, so only sizes and drawn outlines matter. Expected texts are compared whole or
 * by their start and end, which makes any change of wording show up here.
 */
#include "AgentCaptureHistory.h"
#include "AgentComparison.h"
#include "AgentImageWork.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// The fill is needed because a new QImage holds uninitialised pixels.
QImage image(int width, int height) {
    QImage result(width, height, QImage::Format_RGBA8888_Premultiplied);
    result.fill(Qt::white);
    return result;
}

TEST(AgentImageWork, SentSizeScalesOnlyDown) {
    struct Case {
        long width, height;
        AgentImageWork::SentSize sent;
    };
    // 2880×1800 shrinks by 1568/2880 to 1568×980. At 1569×10 the short side comes to 9.99 and
    // rounds to 10; at 10000×1 it would round to 0 but is kept at 1. An empty size stays empty.
    const Case cases[] = {
        {2880, 1800, {1568, 980}}, {1000, 4000, {392, 1568}}, {1568, 1000, {1568, 1000}}, {1568, 1568, {1568, 1568}},
        {1569, 10, {1568, 10}},    {10000, 1, {1568, 1}},     {0, 0, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AgentImageWork::sentSize(c.width, c.height, 1568), c.sent) << c.width << "×" << c.height;
}

TEST(AgentImageWork, PngIsSentAtTheSentSize) {
    // 1000 × 1568/3000 is 522.67, hence 523; the small image must not be enlarged.
    for (const auto& [size, sent] : {std::pair{QSize(3000, 1000), QSize(1568, 523)}, std::pair{QSize(20, 10), QSize(20, 10)}}) {
        const auto base64 = AgentImageWork::pngBase64(image(size.width(), size.height()));
        ASSERT_TRUE(base64);
        EXPECT_FALSE(base64->contains(u'\n'));
        EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(base64->toLatin1()), "PNG").size(), sent);
    }
    EXPECT_FALSE(AgentImageWork::pngBase64(QImage()));
}

TEST(AgentImageWork, BoxesFromTheTopLeft) {
    // Rect counts y from the bottom, the list from the top, and fractions grow outward. The sides
    // 10.5 to 40.5 become 10 to 41, width 31; the top 100 - 60.2 = 39.8 becomes 39 and the bottom
    // 79.8 becomes 80, height 41.
    EXPECT_EQ(AgentImageWork::boxList({Rect(10.5, 20.2, 30, 40)}, 100), "x 10, y 39, width 31, height 41");
    EXPECT_EQ(AgentImageWork::boxList({Rect(0, 90, 5, 10), Rect(1, 0, 2, 3)}, 100),
              "x 0, y 0, width 5, height 10\nx 1, y 97, width 2, height 3");
    EXPECT_EQ(AgentImageWork::boxList({}, 100), "");
}

TEST(AgentImageWork, Summaries) {
    EXPECT_EQ(AgentImageWork::captureSummary("the display", image(1000, 800), 0), "Captured the display: 1000×800 px.");
    EXPECT_EQ(AgentImageWork::captureSummary("x", image(1000, 800), 1), "Captured x: 1000×800 px; Auto Redact: 1 redacted area.");
    EXPECT_EQ(AgentImageWork::captureSummary("Safari · Docs", image(2880, 1800), 2),
              "Captured Safari · Docs: 2880×1800 px; sent at 1568×980 px; read_text, read_table, read_code and "
              "find_text use the full size; Auto Redact: 2 redacted areas.");
    // Only the widths are compared.
    EXPECT_EQ(AgentImageWork::captureSummary("y", image(500, 1569), 0), "Captured y: 500×1569 px.");
    // A label that looks like a placeholder stays as it is.
    EXPECT_EQ(AgentImageWork::captureSummary("%2 %1", image(1, 1), 0), "Captured %2 %1: 1×1 px.");
}

TEST(AgentCaptureHistory, KeepsTheLastTwo) {
    AgentCaptureHistory history;
    EXPECT_FALSE(history.latest());
    // Three different sizes keep the captures distinguishable, so the test can tell that the first
    // was dropped and that the pair runs from older to newer.
    const ActiveCapture first(makeImageRef(image(1, 1))), second(makeImageRef(image(2, 2))), third(makeImageRef(image(3, 3)));
    history.record(first);
    EXPECT_FALSE(history.pair());
    history.record(second);
    history.record(third);
    EXPECT_EQ(history.latest(), third);
    EXPECT_EQ(history.pair(), std::pair(second, third));
}

TEST(AgentComparison, DescribesAndOutlinesTheChanges) {
    const ImageRef after = makeImageRef(image(200, 100));
    const AgentBridgeResponse one = AgentComparison::response(after, {Rect(10, 60, 20, 30)});
    ASSERT_TRUE(one.text && one.pngBase64);
    EXPECT_EQ(*one.text, "1 changed area, as boxes from the top-left corner:\nx 10, y 10, width 20, height 30\nBoxes use "
                         "full-resolution pixels in the 200×100 px latest image. The attached latest image has change "
                         "outlines and is sent at full resolution (no scaling).");
    const QImage outlined = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(*one.pngBase64)), "PNG");
    // The outline's top-left corner (image top-left y = 100 - 90 = 10) is red.
    EXPECT_GT(qRed(outlined.pixel(11, 11)), 200);
    // White also has full red, so the low green value is what proves that an outline was drawn.
    EXPECT_LT(qGreen(outlined.pixel(11, 11)), 100);
    // 3136 is twice 1568, so both sides are halved.
    const AgentBridgeResponse scaled = AgentComparison::response(makeImageRef(image(3136, 100)), {Rect(0, 0, 8, 8), Rect(16, 0, 8, 8)});
    EXPECT_TRUE(scaled.text->starts_with("2 changed areas"));
    EXPECT_TRUE(scaled.text->ends_with("is scaled down to 1568×50 px."));
}

} // namespace
} // namespace zentrope
