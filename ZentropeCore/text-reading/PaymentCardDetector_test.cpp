/*
 * Runs the detector on hand-made fragments and checks line index, text range, bounds and number.
 * The first test varies the geometry and the splitting into fragments, the second puts other
 * digits ahead of the card in a single fragment, and the third checks how positions are counted.
 * Most inputs use characters about 10 units wide and 10 high, which makes the distance limits easy
 * to work out.
 */
#include "PaymentCardDetector.h"

#include "TextReadingTesting.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// Reads the text as UTF-8, so a case may hold characters beyond ASCII.
RecognitionTextFragment fragment(const char* text, double x, double y, double width, double height = 10) {
    return {QString::fromUtf8(text), Rect(x, y, width, height)};
}

// What a match must report apart from the card number, which the later tests check.
struct Expected {
    int lineIndex;
    qsizetype location;
    qsizetype length;
    Rect bounds;
};

struct Case {
    const char* name;
    std::vector<RecognitionTextFragment> fragments;
    std::vector<Expected> matches;
};

TEST(PaymentCardDetector, FindsNumbersAcrossFragmentsOfALine) {
    // Two cases sit just past a limit: a gap of 101 - 80 = 21 exceeds two 10-unit widths, and a
    // vertical offset of 5.5 exceeds half the height of 10. In the order-number case, "Order 1234
    // " takes 11 units, so the card starts at 11, and its box runs from 110 to 300 without the two
    // earlier fragments.
    const Case cases[] = {
        {"spaces", {fragment("4111 1111 1111 1111", 0, 0, 190)}, {{0, 0, 19, Rect(0, 0, 190, 10)}}},
        {"hyphens", {fragment("4111-1111-1111-1111", 0, 0, 190)}, {{0, 0, 19, Rect(0, 0, 190, 10)}}},
        {"four fragments with ordinary spacing",
         {fragment("1111", 150, 0, 40), fragment("4111", 0, 0, 40), fragment("1111", 50, 0, 40),
          fragment("1111", 100, 0, 40)},
         {{0, 0, 19, Rect(0, 0, 190, 10)}}},
        {"words and punctuation around the number",
         {fragment("Card: 4111111111111111.", 0, 0, 230)},
         {{0, 6, 16, Rect(0, 0, 230, 10)}}},
        {"a word fragment before the number does not join its box",
         {fragment("Card", 0, 0, 40), fragment("4111 1111 1111 1111", 50, 0, 190)},
         {{0, 5, 19, Rect(50, 0, 190, 10)}}},
        {"fragments farther apart than two character widths",
         {fragment("41111111", 0, 0, 80), fragment("11111111", 101, 0, 80)},
         {}},
        {"fragments offset by more than half the smaller height",
         {fragment("41111111", 0, 0, 80), fragment("11111111", 85, 5.5, 80)},
         {}},
        {"a card inside twenty digits", {fragment("41111111111111111111", 0, 0, 200)}, {{0, 0, 16, Rect(0, 0, 200, 10)}}},
        {"a card after an order number in fragments of its own",
         {fragment("Order", 0, 0, 50), fragment("1234", 60, 0, 40), fragment("4539 1488", 110, 0, 90),
          fragment("0343 6467", 210, 0, 90)},
         {{0, 11, 19, Rect(110, 0, 190, 10)}}},
        {"eleven digits", {fragment("41111111111", 0, 0, 110)}, {}},
        {"Luhn failure", {fragment("4111 1111 1111 1112", 0, 0, 190)}, {}},
        {"one number per line, top first",
         {fragment("5555 5555 5555 4444", 0, 0, 190), fragment("4111 1111 1111 1111", 0, 50, 190)},
         {{0, 0, 19, Rect(0, 50, 190, 10)}, {1, 0, 19, Rect(0, 0, 190, 10)}}},
    };
    for (const Case& c : cases) {
        // Names the case in any failure below, including the ASSERT.
        SCOPED_TRACE(c.name);
        const auto matches = PaymentCardDetector::detect(c.fragments);
        // Must stop the test on a mismatch, because the loop indexes both lists by the same i.
        ASSERT_EQ(matches.size(), c.matches.size());
        for (size_t i = 0; i < matches.size(); ++i) {
            EXPECT_EQ(matches[i].lineIndex, c.matches[i].lineIndex);
            EXPECT_EQ(matches[i].textRange, (platform::Utf16Range{c.matches[i].location, c.matches[i].length}));
            EXPECT_EQ(matches[i].bounds, c.matches[i].bounds);
        }
    }
}

TEST(PaymentCardDetector, FindsNumbersAfterOtherDigits) {
    // The lines the transcript of a read would otherwise hand out unmasked.
    const std::pair<const char*, qsizetype> cases[] = {
        {"Order 1234 4539 1488 0343 6467", 11}, {"Qty 2 4539 1488 0343 6467", 6}, {"2024 4539148803436467", 5},
        {"4539 1488   0343 6467", 0},           {"12 4539 1488 0343 6467", 3},
    };
    // The location shows that the leading digits stay outside the match: in "Qty 2 4539..." the
    // card starts at 6, after the lone 2 and its space.
    for (const auto& [text, location] : cases) {
        const auto matches = PaymentCardDetector::detect({fragment(text, 0, 0, 300)});
        ASSERT_EQ(matches.size(), 1u) << text;
        EXPECT_EQ(matches[0].card.number(), QStringLiteral("4539148803436467")) << text;
        EXPECT_EQ(matches[0].textRange.location, location) << text;
    }
    // Five groups of years make a run of twenty digits, long enough to hold a card, yet no stretch
    // of it may be reported.
    EXPECT_TRUE(PaymentCardDetector::detect({fragment("2023 2024 2025 2026 2027", 0, 0, 300)}).empty());
}

TEST(PaymentCardDetector, RangesCountUtf16UnitsOfTheJoinedLine) {
    // An emoji before the number takes two UTF-16 units.
    const auto matches = PaymentCardDetector::detect({fragment("\xF0\x9F\x92\xB3 4111111111111111", 0, 0, 180)});
    ASSERT_EQ(matches.size(), 1u);
    // Two units for the emoji and one for the space put the first digit at 3. Counting whole
    // characters would give 2.
    EXPECT_EQ(matches[0].textRange, (platform::Utf16Range{3, 16}));
    EXPECT_EQ(matches[0].card.number(), QStringLiteral("4111111111111111"));
}

} // namespace
} // namespace zentrope
