/*
 * Commits and restores captures in a store made afresh for each test, then compares what it holds.
 * Captures compare their bitmaps by identity, so an equal one holds the very same bitmap, not just
 * the same pixels.
 */
#include "ActiveCaptureStore.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace zentrope;

namespace {
// Empty on purpose: commit() accepts any error type and never looks inside it.
struct CaptureFailure {};
using CaptureResult = std::expected<ImageRef, CaptureFailure>;

ImageRef bitmap() {
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    return makeImageRef(std::move(image));
}
} // namespace

TEST(ActiveCaptureStore, CommitOfAnErrorKeepsWhatWasThere) {
    ActiveCaptureStore store;
    EXPECT_FALSE(store.commit(CaptureResult(std::unexpected(CaptureFailure{}))));
    EXPECT_FALSE(store.current());

    const auto first = store.commit(CaptureResult(bitmap()), 2);
    ASSERT_TRUE(first);
    // This failure follows a success, so there is a capture to lose, unlike the first one on an
    // empty store.
    EXPECT_FALSE(store.commit(CaptureResult(std::unexpected(CaptureFailure{}))));
    EXPECT_EQ(store.current(), first);
}

TEST(ActiveCaptureStore, CommitOfABitmapBecomesCurrent) {
    ActiveCaptureStore store;
    const ImageRef image = bitmap();
    // A scale of 0.5 is below the minimum, so the capture holds 1.
    const auto committed = store.commit(CaptureResult(image), 0.5);
    ASSERT_TRUE(committed);
    EXPECT_EQ(store.current(), committed);
    EXPECT_EQ(committed->image(), image);
    EXPECT_EQ(committed->scale(), 1);
    EXPECT_TRUE(committed->pngData());
}

TEST(ActiveCaptureStore, RestoreKeepsTheCaptureAsItIs) {
    const ActiveCapture capture(bitmap(), 2);
    ActiveCaptureStore store;
    store.restore(capture);
    ASSERT_TRUE(store.current());
    EXPECT_EQ(store.current()->scale(), 2);
    // The pointer comparison below works because copies of a QByteArray share one buffer and
    // constData() does not detach it.
    ASSERT_TRUE(store.current()->pngData());
    // The same buffer, not a new encoding.
    EXPECT_EQ(store.current()->pngData()->constData(), capture.pngData()->constData());
}
