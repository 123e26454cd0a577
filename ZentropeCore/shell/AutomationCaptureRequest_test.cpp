/*
 * Checks that a capture request answers its caller once and with the right result. The first tests
 * try to answer again, from outside and from within the callback. The table test then runs
 * delivery through its three outcomes: a PNG, a withheld capture and a failed encoding. The last
 * test covers the error values that these comparisons rely on.
 */
#include "AutomationCaptureRequest.h"

#include "ImageRef.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using Result = AutomationCaptureRequest::Result;

// A small filled image is enough, since the tests only need something that encodes to PNG.
ActiveCapture capture() {
    QImage image(4, 3, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::red);
    return ActiveCapture(makeImageRef(std::move(image)));
}

TEST(AutomationCaptureRequest, AnswersOnlyTheFirstFinish) {
    std::vector<Result> answers;
    AutomationCaptureRequest request([&](Result result) { answers.push_back(std::move(result)); });
    EXPECT_FALSE(request.isFinished());
    request.finish(std::unexpected(ZentropeAutomationError::cancelled()));
    request.finish(std::unexpected(ZentropeAutomationError::busy()));
    // Delivery goes through finish() too, so even a good capture cannot replace the earlier
    // cancellation.
    request.captureDelivered(capture(), true);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], Result(std::unexpected(ZentropeAutomationError::cancelled())));
    EXPECT_TRUE(request.isFinished());
}

TEST(AutomationCaptureRequest, AFinishFromInsideTheAnswerIsIgnored) {
    int calls = 0;
    std::unique_ptr<AutomationCaptureRequest> request;
    // The callback reaches the request through the variable declared above, which is filled by the
    // time finish() runs. If the completion were still in place during the call, the inner finish
    // would call it again without end.
    request = std::make_unique<AutomationCaptureRequest>([&](Result) {
        ++calls;
        request->finish(std::unexpected(ZentropeAutomationError::busy()));
    });
    request->finish(std::unexpected(ZentropeAutomationError::cancelled()));
    EXPECT_EQ(calls, 1);
}

TEST(AutomationCaptureRequest, DeliveryAnswers) {
    const ActiveCapture withPNG = capture();
    const ActiveCapture withoutPNG(nullptr);
    // Checks the premise of the table: a capture without an image has no PNG bytes. Otherwise the
    // "no PNG" case would not reach the encoding failure.
    ASSERT_TRUE(withPNG.pngData());
    ASSERT_FALSE(withoutPNG.pngData());

    struct Case {
        const char* name;
        ActiveCapture capture;
        bool copiesToClipboard;
        // Empty where a PNG is expected.
        std::optional<ZentropeAutomationError> error;
    };
    const std::vector<Case> cases{
        {"copied", withPNG, true, std::nullopt},
        {"withheld", withPNG, false, ZentropeAutomationError::unscanned()},
        {"no PNG", withoutPNG, true, ZentropeAutomationError::encodingFailed()},
    };
    for (const Case& testCase : cases) {
        std::optional<Result> answer;
        AutomationCaptureRequest request([&](Result result) { answer = std::move(result); });
        request.captureDelivered(testCase.capture, testCase.copiesToClipboard);
        ASSERT_TRUE(answer) << testCase.name;
        if (testCase.error) {
            EXPECT_EQ(*answer, Result(std::unexpected(*testCase.error))) << testCase.name;
            // An error answer holds no image, so the checks below must not dereference it.
            continue;
        }
        ASSERT_TRUE(answer->has_value()) << testCase.name;
        EXPECT_EQ((*answer)->data, *testCase.capture.pngData());
        // Only the two ends of the file name are checked; the part between them is left open.
        EXPECT_TRUE((*answer)->fileName.startsWith(QStringLiteral("Zentrope ")));
        EXPECT_TRUE((*answer)->fileName.endsWith(QStringLiteral(".png")));
        EXPECT_EQ((*answer)->typeIdentifier, QStringLiteral("public.png"));
    }
}

TEST(ZentropeAutomationError, CarriedMessagesAndTableTexts) {
    EXPECT_EQ(ZentropeAutomationError::failed(QStringLiteral("No display")).localizedDescription(), QStringLiteral("No display"));
    EXPECT_EQ(ZentropeAutomationError::busy().localizedDescription(),
              QStringLiteral("Zentrope is already taking a capture. Try again when it finishes."));
    // The carried text takes part in equality, so comparing two failures also compares their
    // messages.
    EXPECT_NE(ZentropeAutomationError::failed(QStringLiteral("a")), ZentropeAutomationError::failed(QStringLiteral("b")));
}

} // namespace
} // namespace zentrope
