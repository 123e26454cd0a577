#include "RecognitionService.h"

#include "RecognitionTestImages.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

using namespace zentrope;

namespace {

using Outcome = std::expected<RecognitionResult, RecognitionError>;

// Runs one recognition and waits for its completion on the main thread.
std::optional<Outcome> recognised(const QImage& image)
{
    std::optional<Outcome> outcome;
    int calls = 0;
    RecognitionService().recognise(makeImageRef(image), QStringLiteral("en-US"), [&](Outcome result) {
        EXPECT_TRUE(QThread::currentThread() == QCoreApplication::instance()->thread());
        ++calls;
        outcome = std::move(result);
    });
    EXPECT_TRUE(zentrope::testing::waitUntil([&] { return calls > 0; }, std::chrono::seconds(60)));
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, 1);
    return outcome;
}

using RecognitionServiceWithFakes = zentrope::testing::WithFakeRecognition;

} // namespace

TEST_F(RecognitionServiceWithFakes, GroupsLinesFindsCardsAndKeepsDistinctPayloads)
{
    // One card number split over fragments of one baseline, as recognition sometimes reports.
    recognizer->answer = [](const QImage&, const platform::TextRecognitionOptions& options) {
        EXPECT_TRUE(options.usesLanguageCorrection);
        EXPECT_FALSE(options.includesCharacterBoxes);
        return std::vector<platform::RecognizedText>{{"1111 1111", {0.42, 0.5, 0.18, 0.05}, {}},
                                                     {"Pay 4111 1111", {0.1, 0.5, 0.3, 0.05}, {}},
                                                     {"Receipt", {0.1, 0.8, 0.3, 0.05}, {}}};
    };
    detector->answer = [](const QImage&) {
        return std::vector<platform::DetectedBarcode>{
            {"same", 1, {0.1, 0.1, 0.1, 0.1}}, {std::nullopt, 1, {0.3, 0.1, 0.1, 0.1}},
            {"", 1, {0.5, 0.1, 0.1, 0.1}}, {"same", 1, {0.7, 0.1, 0.1, 0.1}}};
    };
    QImage image(400, 300, QImage::Format_RGB32);
    const auto outcome = recognised(image);
    ASSERT_TRUE(outcome && outcome->has_value());
    const RecognitionResult& result = **outcome;
    EXPECT_EQ(result.textLines(), (QStringList{"Receipt", "Pay 4111 1111 1111 1111"}));
    EXPECT_EQ(result.qrCodes(), QStringList{"same"});
    ASSERT_EQ(result.paymentCardMatches().size(), 1u);
    EXPECT_EQ(result.paymentCardMatches()[0].lineIndex, 1);
    EXPECT_EQ(result.text(), QStringLiteral("Receipt\nPay •••• •••• •••• 1111"));
}

TEST_F(RecognitionServiceWithFakes, AFailedReadingIsAFailureWithItsReason)
{
    recognizer->answer = [](const QImage&, const platform::TextRecognitionOptions&)
        -> std::expected<std::vector<platform::RecognizedText>, platform::TextRecognitionError> {
        return std::unexpected(platform::TextRecognitionError{platform::TextRecognitionError::Code::operationFailed, "engine broke"});
    };
    const auto outcome = recognised(QImage(200, 100, QImage::Format_RGB32));
    ASSERT_TRUE(outcome && !outcome->has_value());
    EXPECT_EQ(outcome->error().message, QStringLiteral("engine broke"));
    EXPECT_TRUE(outcome->error().localizedDescription().endsWith(QStringLiteral("engine broke")));

    recognizer->answer = nullptr;
    const auto empty = recognised(QImage(200, 100, QImage::Format_RGB32));
    ASSERT_TRUE(empty && empty->has_value());
    EXPECT_TRUE((*empty)->isEmpty());
}

TEST(RecognitionServiceEndToEnd, ReadsTextQRCodesAndCardsFromAnImage)
{
    const QStringList lines{QStringLiteral("Invoice total 42.00 EUR"), QStringLiteral("Card 4242 4242 4242 4242")};
    QImage image = zentrope::testing::renderedLines(lines, {720, 260}, 18, 40);
    zentrope::testing::drawQRCode(image, "https://zentrope.example/receipt", {520, 100}, 140);
    const auto outcome = recognised(image);
    ASSERT_TRUE(outcome && outcome->has_value());
    const RecognitionResult& result = **outcome;
    EXPECT_EQ(result.textLines(), lines);
    EXPECT_EQ(result.qrCodes(), QStringList{"https://zentrope.example/receipt"});
    ASSERT_EQ(result.paymentCards().size(), 1u);
    EXPECT_EQ(result.text(), QStringLiteral("Invoice total 42.00 EUR\nCard •••• •••• •••• 4242"));
}
