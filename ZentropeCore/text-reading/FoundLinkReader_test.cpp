#include "FoundLinkReader.h"

#include "RecognitionTestImages.h"
#include "Dispatch.h"
#include "EditorTextIndexer.h"
#include "FakeTextRecognizer.h"
#include "TestSupport.h"
#include "TextRecognizer.h"

#include <gtest/gtest.h>

#include <QSemaphore>

namespace zentrope {
namespace {

TEST(FoundLinkReaderEndToEnd, MergesAnAddressInTextWithTheSameAddressInACode) {
    platform::TextRecognizer::setShared(nullptr);
    QImage image = testing::renderedLines({"Visit example.com for details", "Write to help@example.org"}, {700, 320}, 24, 50);
    testing::drawQRCode(image, "https://example.com", {460, 130}, 160);
    std::optional<std::vector<FoundLink>> links;
    const ImageRef shown = makeImageRef(image);
    FoundLinkReader::read(shown, QStringLiteral("en-US"), {},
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

// Twenty captures shown one after another while the queue is busy: the superseded reads hold no
// image and never reach the recogniser; only the capture on screen is read.
TEST(FoundLinkReader, SupersededReadsReleaseTheirImagesAndOnlyTheShownOneIsRead) {
    auto recognizer = std::make_shared<platform::FakeTextRecognizer>();
    recognizer->answer = [](const QImage&, const platform::TextRecognitionOptions&) {
        return std::vector<platform::RecognizedText>{};
    };
    platform::TextRecognizer::setShared(recognizer);
    QSemaphore release;
    EditorTextIndexer::readQueue().async([&] { release.acquire(); });

    std::vector<std::weak_ptr<const QImage>> superseded;
    ImageRef shown;
    platform::CancellationFlag reading;
    int completions = 0;
    for (int i = 0; i < 20; ++i) {
        reading.cancel();
        if (shown) superseded.push_back(shown);
        QImage capture(640, 480, QImage::Format_RGBA8888_Premultiplied);
        capture.fill(Qt::white);
        shown = makeImageRef(std::move(capture));
        reading = platform::CancellationFlag();
        FoundLinkReader::read(shown, QStringLiteral("en-US"), reading, [&](std::vector<FoundLink>) { ++completions; });
    }
    EXPECT_EQ(FoundLinkReader::pendingReads(), 20);
    for (const auto& image : superseded) EXPECT_TRUE(image.expired()) << "a queued read keeps no image alive";

    release.release();
    ASSERT_TRUE(testing::waitUntil([] { return FoundLinkReader::pendingReads() == 0; }));
    ASSERT_TRUE(testing::waitUntil([&] { return completions == 1; }));
    EXPECT_EQ(recognizer->requests().size(), 1u);

    // Cancelled while queued, the shown one too is never read.
    EditorTextIndexer::readQueue().async([&] { release.acquire(); });
    FoundLinkReader::read(shown, QStringLiteral("en-US"), reading, [&](std::vector<FoundLink>) { ++completions; });
    reading.cancel();
    release.release();
    ASSERT_TRUE(testing::waitUntil([] { return FoundLinkReader::pendingReads() == 0; }));
    EXPECT_EQ(recognizer->requests().size(), 1u);
    EXPECT_EQ(completions, 1);
    platform::TextRecognizer::setShared(nullptr);
}

} // namespace
} // namespace zentrope
