#include "PrivateHandoffReviewState.h"
#include "PrivateHandoffWindowController.h"

#include "FakeTextRecognizer.h"
#include "MemoryClipboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace zentrope;
using Kind = PrivateHandoffSuggestion::Kind;

TEST(PrivateHandoffReviewState, CopyNeedsEveryDecisionOrTheAcknowledgement)
{
    PrivateHandoffReviewState empty;
    EXPECT_TRUE(empty.hasDecidedEverySuggestion());
    EXPECT_FALSE(empty.canCopy());
    empty.acknowledgeReview(true);
    EXPECT_TRUE(empty.canCopy());

    const std::vector<PrivateHandoffSuggestion> found = {{0, Kind::email, Rect(0, 0, 1, 1), QString()},
                                                         {1, Kind::phone, Rect(1, 1, 1, 1), QString()}};
    PrivateHandoffReviewState state(found);
    state.acknowledgeReview(true);
    EXPECT_FALSE(state.reviewAcknowledged);
    state.accept(found[0]);
    state.setDecision(PrivateHandoffDecision::accepted, {7, Kind::qr, Rect(), QString()});
    EXPECT_FALSE(state.canCopy());
    state.reject(found[1]);
    EXPECT_TRUE(state.canCopy());
    state.reject(found[0]);
    EXPECT_TRUE(state.acceptedSuggestions().empty());
    EXPECT_EQ(state.decisions.size(), 2u);
}

TEST(PrivateHandoffWindowController, ListsFindingsAndCopiesOnlyTheAcceptedOnesCovered)
{
    auto recognizer = std::make_shared<platform::FakeTextRecognizer>();
    recognizer->answer = [](const QImage&, const platform::TextRecognitionOptions&)
        -> std::expected<std::vector<platform::RecognizedText>, platform::TextRecognitionError> {
        return std::vector<platform::RecognizedText>{{QStringLiteral("jane@example.com"), Rect(0.5, 0.75, 0.25, 0.125), {}},
                                                     {QStringLiteral("Tel: 12345678"), Rect(0, 0, 0.25, 0.125), {}}};
    };
    platform::TextRecognizer::setShared(recognizer);
    QImage pixels(256, 256, QImage::Format_RGBA8888_Premultiplied);
    pixels.fill(Qt::white);
    platform::MemoryClipboard clipboard;
    PrivateHandoffWindowController review(ActiveCapture(makeImageRef(pixels)), {}, RedactionStyle::opaque);
    review.clipboard = &clipboard;
    int closes = 0;
    review.onClose = [&] { ++closes; };
    review.showReview();
    QElapsedTimer clock;
    clock.start();
    while (!review.state() && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(review.state().has_value());
    EXPECT_EQ(review.listTitle()->text(), QStringLiteral("Review suggestions (2)"));
    EXPECT_FALSE(review.copyButton()->isEnabled());
    review.decide(0, PrivateHandoffDecision::accepted);
    EXPECT_FALSE(review.copyButton()->isEnabled());
    review.decide(1, PrivateHandoffDecision::rejected);
    EXPECT_TRUE(review.copyButton()->isEnabled());
    review.copyButton()->click();
    EXPECT_EQ(closes, 1);
    review.close();
    EXPECT_EQ(closes, 1);
    const auto items = clipboard.items();
    ASSERT_EQ(items.size(), 1u);
    const QImage copied = QImage::fromData(*items[0].data(platform::ClipboardType::png), "PNG");
    // The e-mail's line (top right) is covered, the rejected phone line (bottom left) is not.
    EXPECT_EQ(copied.pixelColor(160, 40), QColor(Qt::black));
    EXPECT_EQ(copied.pixelColor(20, 240), QColor(Qt::white));
    platform::TextRecognizer::setShared(nullptr);
}
