/*
 * Checks the background link reader both with real recognition on drawn images and with a fake
 * recogniser. The end-to-end tests draw text and a QR code, then compare the addresses found and
 * roughly where they lie. The queue test holds the serial queue with a semaphore, so it can look
 * at reads that are waiting before any of them runs. Completions arrive on the main queue, so the
 * asynchronous tests wait with a condition instead of checking at once.
 */
#include "FoundLinkReader.h"

#include "RecognitionTestImages.h"
#include "Dispatch.h"
#include "EditorTextIndexer.h"
#include "FakeTextRecognizer.h"
#include "TestSupport.h"
#include "TextRecognizer.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSemaphore>

#include <tuple>

namespace zentrope {
namespace {

// The address appears once as text and once as a code and must come back as one link with two
// boxes, one of them marked as the code's.
TEST(FoundLinkReaderEndToEnd, MergesAnAddressInTextWithTheSameAddressInACode) {
    platform::TextRecognizer::setShared(nullptr);
    QImage image = testing::renderedLines({"Visit example.com for details", "Write to help@example.org"}, {700, 320}, 24, 50);
    testing::drawQRCode(image, "https://example.com", {460, 130}, 160);
    // Stays unset until the completion runs, which tells "no answer yet" from an answer with no
    // links.
    std::optional<std::vector<FoundLink>> links;
    // The queued read holds the image only weakly, so this reference must live until the links
    // arrive.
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
    // The code was drawn with its top 130 pixels below the image's top, while boxes count from the
    // bottom, so its upper edge is expected at 320 - 130 = 190, give or take 8.
    EXPECT_NEAR(web.codeRects[0].maxY(), 320 - 130, 8);
    EXPECT_EQ((*links)[1].address(), QStringLiteral("help@example.org"));
}

// Twenty captures shown one after another while the queue is busy: the superseded reads hold no
// image and never reach the recogniser; only the capture on screen is read.
TEST(FoundLinkReaderEndToEnd, FindsTheAddressesOfAScreenOfSmallText) {
    // Interface and terminal text of 12 to 14 pixels on a coloured desktop; only some lines
    // hold an address, and only those need reading.
    platform::TextRecognizer::setShared(nullptr);
    QImage image(1600, 900, QImage::Format_RGB32);
    image.fill(QColor(0x3a, 0x6e, 0xa5));
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        painter.fillRect(40, 40, 760, 800, Qt::white);
        painter.fillRect(840, 40, 720, 800, QColor(30, 30, 30));
        const QStringList page{"Release notes for the desktop client", "See https://docs.example.com/setup first",
                               "Questions go to support@example.org anytime", "Nothing else changed this week"};
        const QStringList terminal{"$ git remote -v", "origin git@example.net:team/app (fetch)", "$ curl -I www.example.io",
                                   "HTTP/2 200"};
        for (const auto& [lines, left, colour, family, size] :
             {std::tuple{page, 60, QColor(32, 33, 36), QStringLiteral("DejaVu Sans"), 14},
              std::tuple{terminal, 860, QColor(210, 210, 210), QStringLiteral("DejaVu Sans Mono"), 12}}) {
            QFont font(family);
            // A size in pixels keeps the text equally small whatever the screen's resolution.
            font.setPixelSize(size);
            painter.setFont(font);
            painter.setPen(colour);
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(left, 80 + 40 * i, lines[i]);
        }
    }
    QStringList urls;
    // Reads on the test's own thread, so there is no queue or completion to wait for.
    for (const FoundLink& link : FoundLinkReader::readSynchronously(image, QStringLiteral("en-US")))
        urls.append(link.url.toString());
    // Sorting makes the check independent of the order in which the two panels are read.
    urls.sort();
    EXPECT_EQ(urls, (QStringList{"https://docs.example.com/setup", "https://www.example.io", "mailto:git@example.net",
                                 "mailto:support@example.org"}));
}

// Queues twenty reads behind a blocked queue, each cancelling the one before it, as when new
// captures keep replacing the one on screen.
TEST(FoundLinkReader, SupersededReadsReleaseTheirImagesAndOnlyTheShownOneIsRead) {
    auto recognizer = std::make_shared<platform::FakeTextRecognizer>();
    recognizer->answer = [](const QImage&, const platform::TextRecognitionOptions&) {
        return std::vector<platform::RecognizedText>{};
    };
    platform::TextRecognizer::setShared(recognizer);
    QSemaphore release;
    // The semaphore starts with no permits, so this job occupies the serial queue and no read can
    // start until the release below.
    FoundLinkReader::queue().async([&] { release.acquire(); });

    std::vector<std::weak_ptr<const QImage>> superseded;
    ImageRef shown;
    platform::CancellationFlag reading;
    int completions = 0;
    for (int i = 0; i < 20; ++i) {
        reading.cancel();
        // Keeps only a weak reference, which can later tell whether the queued read held the image
        // alive.
        if (shown) superseded.push_back(shown);
        QImage capture(640, 480, QImage::Format_RGBA8888_Premultiplied);
        capture.fill(Qt::white);
        shown = makeImageRef(std::move(capture));
        // Each read needs a fresh flag; reusing the cancelled one would make the new read skip
        // itself.
        reading = platform::CancellationFlag();
        FoundLinkReader::read(shown, QStringLiteral("en-US"), reading, [&](std::vector<FoundLink>) { ++completions; });
    }
    EXPECT_EQ(FoundLinkReader::pendingReads(), 20);
    // Checked before the queue is released, so the images are seen to be gone while their reads
    // still wait.
    for (const auto& image : superseded) EXPECT_TRUE(image.expired()) << "a queued read keeps no image alive";

    release.release();
    ASSERT_TRUE(testing::waitUntil([] { return FoundLinkReader::pendingReads() == 0; }));
    // A second wait is needed because a read stops counting as pending before its completion is
    // posted to the main queue.
    ASSERT_TRUE(testing::waitUntil([&] { return completions == 1; }));
    EXPECT_EQ(recognizer->requests().size(), 1u);

    // Cancelled while queued, the shown one too is never read.
    FoundLinkReader::queue().async([&] { release.acquire(); });
    // The image is still alive here, so only the cancellation can keep this read from the
    // recogniser.
    FoundLinkReader::read(shown, QStringLiteral("en-US"), reading, [&](std::vector<FoundLink>) { ++completions; });
    reading.cancel();
    release.release();
    // A skipped read also leaves the pending count, so zero shows that the queue has dealt with
    // it.
    ASSERT_TRUE(testing::waitUntil([] { return FoundLinkReader::pendingReads() == 0; }));
    EXPECT_EQ(recognizer->requests().size(), 1u);
    EXPECT_EQ(completions, 1);
    platform::TextRecognizer::setShared(nullptr);
}

} // namespace
} // namespace zentrope
