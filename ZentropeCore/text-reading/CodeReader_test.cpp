/*
 * Checks the time limit, the two-attempt rule and a complete reading of a drawn image. The race
 * tests pass their own reading closures with short limits, so they need no recognition, and they
 * spin the event loop because completions arrive on the main queue. The rule test replaces the
 * recogniser with a closure that returns prepared answers. The last test goes through the real
 * recognition and compares the text line by line.
 */
#include "CodeReader.h"

#include "TestSupport.h"
#include "TextReadingTesting.h"
#include "TextRecognizer.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace zentrope {
namespace {

using Outcome = std::expected<std::optional<ExtractedCode>, platform::TextRecognitionError>;

TEST(CodeReader, ATimeOutStopsTheReadingAndAnswersOnce) {
    // Atomic because the reading writes them on a global queue while the test polls on its own
    // thread. The call counter can be a plain int, since the completion runs on the main queue.
    std::atomic<bool> sawCancellation = false;
    std::atomic<bool> readingEnded = false;
    int calls = 0;
    std::optional<CodeReader::Result> result;
    CodeReader::read(
        0.05,
        [&](const platform::CancellationFlag& cancellation) -> Outcome {
            // The loop gives up after about five seconds, a hundred times the limit, so a flag
            // that never arrives makes the test fail instead of hang.
            for (int i = 0; i < 500 && !cancellation.isCancelled(); ++i) QThread::msleep(10);
            sawCancellation = cancellation.isCancelled();
            readingEnded = true;
            return ExtractedCode({QStringLiteral("late")});
        },
        [&](CodeReader::Result r) {
            ++calls;
            result = std::move(r);
        });
    ASSERT_TRUE(testing::waitUntil([&] { return readingEnded.load(); }));
    // The reading has ended, but its late outcome still has to pass through the main queue.
    // Without this wait, a second call of the completion could go unnoticed.
    testing::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_TRUE(sawCancellation);
    EXPECT_EQ(calls, 1);
    // The outer optional tells whether the completion ran at all; the value inside it is the
    // result of the reading.
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->has_value());
    EXPECT_TRUE(std::holds_alternative<CodeReader::TimedOut>(result->error()));
    EXPECT_EQ(CodeReader::localizedDescription(result->error()), QStringLiteral("Reading took too long."));
}

TEST(CodeReader, AReadingThatFinishesFirstWins) {
    int calls = 0;
    std::optional<CodeReader::Result> result;
    CodeReader::read(
        0.2, [](const platform::CancellationFlag&) -> Outcome { return ExtractedCode({QStringLiteral("a")}); },
        [&](CodeReader::Result r) {
            ++calls;
            result = std::move(r);
        });
    ASSERT_TRUE(testing::waitUntil([&] { return calls > 0; }));
    // Lets the timer fire after the reading has won, to show that it does not answer a second
    // time.
    testing::spinEventLoop(std::chrono::milliseconds(400)); // past the time limit
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(result->has_value());
    // The two stars unwrap the test's optional and then the expected value. What remains is an
    // optional code, which is unequal to the right side when it is empty.
    EXPECT_EQ(**result, ExtractedCode({QStringLiteral("a")}));
}

TEST(CodeReader, ReadsWithLanguageCorrectionOnlyWhenTheFirstAttemptGivesNothing) {
    const EditorTextLine code(QStringLiteral("int x;"), Rect(0, 0, 60, 10));
    const platform::TextRecognitionError failure{platform::TextRecognitionError::Code::operationFailed,
                                                 QStringLiteral("failed")};
    using Lines = std::expected<std::vector<EditorTextLine>, platform::TextRecognitionError>;
    // The flags column lists the expected calls in order: one uncorrected attempt, followed by a
    // corrected one unless the first gave code. A failure of the first attempt never shows in the
    // result, one of the second does.
    const struct {
        const char* name;
        Lines first;
        Lines second;
        std::vector<bool> flags;
        std::optional<QStringList> code; // none: no code
        bool fails;
    } cases[] = {
        {"first attempt finds code", std::vector{code}, std::vector<EditorTextLine>{}, {false}, QStringList{"int x;"}, false},
        {"first attempt finds nothing", std::vector<EditorTextLine>{}, std::vector{code}, {false, true},
         QStringList{"int x;"}, false},
        {"first attempt fails", std::unexpected(failure), std::vector{code}, {false, true}, QStringList{"int x;"}, false},
        {"both find nothing", std::vector<EditorTextLine>{}, std::vector<EditorTextLine>{}, {false, true}, std::nullopt,
         false},
        {"second attempt fails", std::vector<EditorTextLine>{}, std::unexpected(failure), {false, true}, std::nullopt,
         true},
    };
    for (const auto& c : cases) {
        std::vector<bool> flags;
        const auto result = CodeReader::readSynchronously([&](bool corrected) {
            // Records each call, so the comparison below covers both the number of attempts and
            // their order.
            flags.push_back(corrected);
            return corrected ? c.second : c.first;
        });
        EXPECT_EQ(flags, c.flags) << c.name;
        EXPECT_EQ(!result.has_value(), c.fails) << c.name;
        if (result.has_value()) {
            EXPECT_EQ(result->has_value(), c.code.has_value()) << c.name;
            if (*result && c.code) EXPECT_EQ((*result)->lines(), *c.code) << c.name;
        }
    }
}

TEST(CodeReaderEndToEnd, KeepsIndentationAndBlankLines) {
    platform::TextRecognizer::setShared(nullptr);
    const QStringList source{"def total(items):", "    sum = 0", "    for item in items:",
                             "        sum += item.price", "", "    return sum"};
    std::vector<std::pair<QPoint, QString>> texts;
    // Rows are 36 pixels apart. The empty fifth string draws nothing, so its neighbours end up 72
    // pixels apart, two pitches, and the blank line must be recovered from that distance alone.
    for (qsizetype i = 0; i < source.size(); ++i) texts.push_back({{24, 40 + 36 * int(i)}, source[i]});
    const QImage image = drawnTexts({640, 40 + 36 * int(source.size())}, QStringLiteral("DejaVu Sans Mono"), 22, texts);
    std::optional<CodeReader::Result> result;
    CodeReader::read(makeImageRef(image), QStringLiteral("en-US"), [&](CodeReader::Result r) { result = std::move(r); });
    // The wait is far longer than the reading's own limit of 30 seconds, so a slow run ends with a
    // time-out result and fails at the next check.
    ASSERT_TRUE(testing::waitUntil([&] { return result.has_value(); }, std::chrono::seconds(180)));
    ASSERT_TRUE(result->has_value());
    ASSERT_TRUE(result->value().has_value());
    EXPECT_EQ(result->value()->lines(), source);
}

} // namespace
} // namespace zentrope
