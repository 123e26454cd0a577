#include "FoundLinkReader.h"

#include "RecognitionTestImages.h"
#include "TestSupport.h"
#include "TextRecognizer.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

TEST(FoundLinkReaderEndToEnd, MergesAnAddressInTextWithTheSameAddressInACode) {
    platform::TextRecognizer::setShared(nullptr);
    QImage image = testing::renderedLines({"Visit example.com for details", "Write to help@example.org"}, {700, 320}, 24, 50);
    testing::drawQRCode(image, "https://example.com", {460, 130}, 160);
    std::optional<std::vector<FoundLink>> links;
    FoundLinkReader::read(makeImageRef(image), QStringLiteral("en-US"),
                          [&](std::vector<FoundLink> found) { links = std::move(found); });
    ASSERT_TRUE(testing::waitUntil([&] { return links.has_value(); }, std::chrono::seconds(180)));
    ASSERT_EQ(links->size(), 2u);
    const FoundLink& web = (*links)[0];
    EXPECT_EQ(web.url, QUrl(QStringLiteral("https://example.com")));
    ASSERT_EQ(web.rects.size(), 2u);
    ASSERT_EQ(web.codeRects.size(), 1u);
    // The text box lies on the first line; the code's box is where the code was drawn
    // (pixels from the bottom left).
    EXPECT_GT(web.rects[0].minY(), 320 - 60);
    EXPECT_NEAR(web.codeRects[0].minX(), 460, 8);
    EXPECT_NEAR(web.codeRects[0].maxY(), 320 - 130, 8);
    EXPECT_EQ((*links)[1].address(), QStringLiteral("help@example.org"));
}

} // namespace
} // namespace zentrope
