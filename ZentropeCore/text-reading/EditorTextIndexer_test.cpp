/*
 * Checks how recognised lines, with boxes given as shares of the image, become index lines with
 * pixel boxes. The pure functions get hand-made lines and words and are compared with exact
 * expected geometry. The tests on the fixture run a whole reading instead: a fake recogniser
 * answers in place of the shared one, and the result comes back either through the completion or,
 * in the synchronous form, as a return value.
 */
#include "EditorTextIndexer.h"

#include "Dispatch.h"
#include "FakeTextRecognizer.h"
#include "TestSupport.h"
#include "TextReadingTesting.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using Word = EditorTextLine::Word;

RecognisedTextLine recognised(const char* text, Rect bounds, std::vector<RecognisedTextLine::Word> words = {}) {
    return {QString::fromUtf8(text), bounds, std::move(words)};
}

TEST(EditorTextIndexer, BuildsPixelLinesAndDropsWhatCannotBeShown) {
    TiledTextReading reading;
    // The shares of the lines that are expected to survive are sums of powers of two, so their
    // pixel values come out exact and can be compared for equality.
    reading.lines = {
        recognised(" spaced ", Rect(0.125, 0.5, 0.5, 0.125)),
        recognised("   ", Rect(0.1, 0.7, 0.5, 0.1)),              // blank
        recognised("outside", Rect(1.2, 0.5, 0.3, 0.1)),          // wholly off the image
        recognised("flat", Rect(0.1, 0.2, 0.5, 0)),               // no height
        recognised("clipped", Rect(-0.125, 0.875, 0.375, 0.25),   // cut to the unit square
                   {{{0, 3}, Rect(-0.125, 0.875, 0.125, 0.25)}, {{4, 7}, Rect(1.5, 0.875, 0.125, 0.125)}}),
    };
    const EditorTextIndex index = EditorTextIndexer::index(reading, Size{200, 100});
    ASSERT_EQ(index.lines().size(), 2u);
    // "clipped" comes first although it was put in last: the origin is at the bottom left, so its
    // box at y 87.5 lies higher on the image than the one at 50.
    EXPECT_EQ(index.lines()[0].text(), QStringLiteral("clipped"));
    // Cut to the unit square, the box runs from 0 to 0.25 across and from 0.875 to 1 upwards,
    // which on 200 × 100 pixels is 50 wide and 12.5 high.
    EXPECT_EQ(index.lines()[0].bounds(), Rect(0, 87.5, 50, 12.5));
    // The first word is clipped to nothing, the second lies off the image.
    EXPECT_TRUE(index.lines()[0].words().empty());
    // Being blank decides whether a line is dropped, but a kept text is not trimmed, because word
    // ranges count characters from its very start.
    EXPECT_EQ(index.lines()[1].text(), QStringLiteral(" spaced "));
    EXPECT_EQ(index.lines()[1].bounds(), Rect(25, 50, 100, 12.5));
    EXPECT_EQ(index.imageSize(), (Size{200, 100}));

    // An image without width has no pixels to place a line on, so even usable lines give an empty
    // index.
    EXPECT_TRUE(EditorTextIndexer::index(reading, Size{0, 100}).lines().empty());
    EXPECT_TRUE(EditorTextIndexer::index(TiledTextReading{}, Size{10, 10}).lines().empty());
}

// In the first case "e" [3, 4) and "mail" [5, 9) share a box and become [3, 9), which takes in the
// hyphen that belonged to neither piece.
TEST(EditorTextIndexer, MergesPiecesOfAWordThatShareOneBox) {
    const Rect my(0, 0, 20, 10), email(30, 0, 60, 10), box(100, 0, 30, 10);
    const struct {
        const char* text;
        std::vector<Word> words;
        std::vector<Word> merged;
    } cases[] = {
        {"my e-mail box",
         {{{0, 2}, my}, {{3, 4}, email}, {{5, 9}, email}, {{10, 13}, box}},
         {{{0, 2}, my}, {{3, 9}, email}, {{10, 13}, box}}},
        {"see e-mail.",  // widened to the whole token, full stop included
         {{{0, 3}, my}, {{4, 5}, email}, {{6, 10}, email}},
         {{{0, 3}, my}, {{4, 11}, email}}},
        {"(e-mail",
         {{{1, 2}, email}, {{3, 7}, email}},
         {{{0, 7}, email}}},
        {"a b",  // equal boxes, but the second word starts before the first ends
         {{{0, 2}, my}, {{1, 3}, my}},
         {{{0, 2}, my}, {{1, 3}, my}}},
        {"one two", {{{0, 3}, my}, {{4, 7}, box}}, {{{0, 3}, my}, {{4, 7}, box}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EditorTextIndexer::mergingSharedBoxes(c.words, QString::fromUtf8(c.text)), c.merged) << c.text;
    }
}

TEST(EditorTextIndexer, DropsWordBoxesWhenAShortWordSpansTheLine) {
    // For 200 pixels and 20 characters the limits are 190 pixels and 16 characters. Words are
    // dropped when one of them is at least that wide and yet has fewer characters, so the cases
    // sit on and beside both limits.
    const Rect line(0, 0, 200, 10);
    const struct {
        std::vector<Word> words;
        bool kept;
    } cases[] = {
        {{{{0, 10}, Rect(0, 0, 200, 10)}}, false},  // 10 of 20 characters over the whole line
        {{{{0, 16}, Rect(0, 0, 200, 10)}}, true},   // 16 is not below 0.8 × 20
        {{{{0, 10}, Rect(0, 0, 189, 10)}}, true},   // below 0.95 of the width
        {{{{0, 10}, Rect(0, 0, 190, 10)}}, false},  // exactly 0.95 of the width
        {{}, true},
    };
    for (const auto& c : cases) {
        const auto result = EditorTextIndexer::plausibleWords(c.words, line, 20);
        EXPECT_EQ(result, c.kept ? c.words : std::vector<Word>{});
    }
}

// Puts a fresh fake in the place of the shared recogniser for each test, since the index functions
// take no recogniser as a parameter. The test keeps its own pointer to set the answer and to look
// at the requests afterwards.
class EditorTextIndexerReading : public ::testing::Test {
protected:
    void SetUp() override {
        recognizer = std::make_shared<platform::FakeTextRecognizer>();
        platform::TextRecognizer::setShared(recognizer);
    }
    // Takes the fake out again so that its answer does not carry over into a later test.
    void TearDown() override { platform::TextRecognizer::setShared(nullptr); }
    std::shared_ptr<platform::FakeTextRecognizer> recognizer;
};

TEST_F(EditorTextIndexerReading, DeliversTheIndexOnTheMainQueue) {
    recognizer->answer = [](const QImage&, const platform::TextRecognitionOptions&)
        -> std::expected<std::vector<platform::RecognizedText>, platform::TextRecognitionError> {
        return std::vector<platform::RecognizedText>{{QStringLiteral("hello"), Rect(0.125, 0.25, 0.5, 0.25), {}}};
    };
    // The outer optional tells whether the completion has run, the inner one whether it brought an
    // index. A single optional could not tell a failed reading from one still under way.
    std::optional<std::optional<EditorTextIndex>> delivered;
    bool onMain = false;
    EditorTextIndexer::index(makeImageRef(QImage(80, 40, QImage::Format_RGB32)), QStringLiteral("en-US"),
                             [&](std::optional<EditorTextIndex> index) {
                                 onMain = platform::isMainThread();
                                 delivered = std::move(index);
                             });
    // The completion writes both locals by reference, so they may be read only after this wait has
    // succeeded.
    ASSERT_TRUE(testing::waitUntil([&] { return delivered.has_value(); }));
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(delivered->has_value());
    ASSERT_EQ((*delivered)->lines().size(), 1u);
    // On 80 × 40 pixels the box becomes x 0.125 × 80 = 10, y 0.25 × 40 = 10, width 40 and height
    // 10.
    EXPECT_TRUE(rectsNear((*delivered)->lines()[0].bounds(), Rect(10, 10, 40, 10), 1e-6));
    ASSERT_FALSE(recognizer->requests().empty());
    EXPECT_TRUE(recognizer->requests().front().options.usesLanguageCorrection);
}

TEST_F(EditorTextIndexerReading, AFailedReadingGivesNoIndex) {
    recognizer->answer = [](const QImage&, const platform::TextRecognitionOptions&)
        -> std::expected<std::vector<platform::RecognizedText>, platform::TextRecognitionError> {
        return std::unexpected(platform::TextRecognitionError{platform::TextRecognitionError::Code::operationFailed,
                                                              QStringLiteral("failed")});
    };
    std::optional<std::optional<EditorTextIndex>> delivered;
    EditorTextIndexer::index(makeImageRef(QImage(100, 50, QImage::Format_RGB32)), QString(),
                             [&](std::optional<EditorTextIndex> index) { delivered = std::move(index); });
    ASSERT_TRUE(testing::waitUntil([&] { return delivered.has_value(); }));
    // The completion must run on failure too, and then carry no index.
    EXPECT_FALSE(delivered->has_value());
    // The synchronous form needs no waiting and, unlike the completion, keeps the reason for the
    // failure.
    const auto thrown = EditorTextIndexer::indexSynchronously(QImage(100, 50, QImage::Format_RGB32), QString(), false);
    ASSERT_FALSE(thrown.has_value());
    EXPECT_EQ(thrown.error().description, QStringLiteral("failed"));
}

} // namespace
} // namespace zentrope
