/*
 * Checks masking by comparing whole output strings, so text around a number is verified along with
 * the mask. One group of cases must be masked, one has cards next to other digits, and one must
 * come back unchanged.
 */
#include "PaymentCardMasking.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// Takes UTF-16 literals so that bullets can be written directly, and prints the input when a case
// fails.
void expectMasking(std::initializer_list<std::pair<const char16_t*, const char16_t*>> cases) {
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(maskedCardNumbers(QString::fromUtf16(text)), QString::fromUtf16(expected))
            << QString::fromUtf16(text).toStdString();
    }
}

// The mask brings its own grouping with spaces, so the hyphens of 4111-1111-1111-1111 are not
// kept.
TEST(PaymentCardMasking, MasksValidNumbersInPlace) {
    expectMasking({
        {u"let card = \"4111 1111 1111 1111\"", u"let card = \"•••• •••• •••• 1111\""},
        {u"pay(4111-1111-1111-1111)", u"pay(•••• •••• •••• 1111)"},
        {u"4111111111111111 and 5555555555554444",
         u"•••• •••• •••• 1111 and •••• •••• •••• 4444"},                     // masks may be longer
        {u"id 4111111111111112", u"id 4111111111111112"},                     // Luhn failure
        {u"4111111111111", u"4111111111111"},                                 // 13 digits, Luhn failure
        {u"x4111111111111111y", u"x•••• •••• •••• 1111y"},
        {u"6011 1111 1111 1117", u"•••• •••• •••• 1117"},                     // the whole run: any brand
        {u"", u""},
    });
}

TEST(PaymentCardMasking, FindsNumbersAmongOtherDigits) {
    // In the twenty-digit case the first sixteen digits are masked and the remaining 1111 follows
    // directly, giving 11111111 at the end. The American Express case hides 11 of 15 digits in
    // groups of 4, 6 and 5, so its last group is one bullet and 0005, and the code 007 stays.
    expectMasking({
        {u"Order 1234 4539 1488 0343 6467", u"Order 1234 •••• •••• •••• 6467"},
        {u"Qty 2 4539 1488 0343 6467", u"Qty 2 •••• •••• •••• 6467"},
        {u"2024 4539148803436467", u"2024 •••• •••• •••• 6467"},
        {u"4539 1488   0343 6467", u"•••• •••• •••• 6467"},                   // spaced as the code reader joins
        {u"4539 1488 - 0343\t6467", u"•••• •••• •••• 6467"},
        {u"12 4539 1488 0343 6467", u"12 •••• •••• •••• 6467"},               // an unstripped line number
        {u"41111111111111111111", u"•••• •••• •••• 11111111"},                // a card inside a longer run
        {u"Qty 24539148803436467", u"Qty 2•••• •••• •••• 6467"},              // glued to the digit before
        {u"4539 1488 0343 6467 12", u"•••• •••• •••• 6467 12"},
        {u"378282246310005 007", u"•••• •••••• •0005 007"},                // American Express before a code
    });
}

TEST(PaymentCardMasking, LeavesOrdinaryNumbersAlone) {
    // Some of these have enough digits for a card: the build number has 17 and fails all the same.
    // In the line with two phone numbers, the word between them splits the digits into two runs of
    // 11, each below the minimum of 12.
    for (const char16_t* text : {
             u"2024-01-15 10:30", u"15.01.2024", u"+1 (415) 555-0132", u"+49 30 12345678", u"Order 1234567890",
             u"ISBN 978-3-16-148410-0", u"Tel. 0049 30 1234 5678", u"DE89 3704 0044 0532 0130 00",
             u"Invoice 2024-000123-4567", u"1234 5678 9012 3456 7890", u"Call 0800 123 4567 or 020 7946 0958",
             u"2023 2024 2025 2026 2027", u"4111 1111 1111 1112 (test)", u"Build 20240115093012345",
         }) {
        EXPECT_EQ(maskedCardNumbers(QString::fromUtf16(text)), QString::fromUtf16(text))
            << QString::fromUtf16(text).toStdString();
    }
}

} // namespace
} // namespace zentrope
