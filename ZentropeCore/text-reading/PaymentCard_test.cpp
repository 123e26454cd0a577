/*
 * Tests how text becomes a PaymentCard and how that card is shown, mostly from tables of cases.
 * They go from PaymentCard::make, which takes the digits out of text and refuses a wrong length or
 * checksum, to the brand read from leading digits and the grouped and masked forms. The brand is
 * tested on bare prefixes, while the formatting cases need numbers that make accepts.
 */
#include "PaymentCard.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

struct NumberCase {
    const char16_t* text;
    const char* number; // nullptr: no card
};

TEST(PaymentCard, KeepsOnlyTheDigitsOfValidNumbers) {
    const NumberCase cases[] = {
        {u"4111111111111111", "4111111111111111"},
        {u"4111 1111 1111 1111", "4111111111111111"},
        {u"4111-1111-1111-1111", "4111111111111111"},
        {u"card: 4111 1111 1111 1111.", "4111111111111111"},
        {u"\uFF14\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11",
         "4111111111111111"},                      // full-width digits
        {u"378282246310005", "378282246310005"},   // 15 digits
        {u"4111111111111112", nullptr},            // Luhn failure
        {u"41111111111", nullptr},                 // 11 digits
        {u"411111111111111111111", nullptr},       // 21 digits
        {u"", nullptr},
        {u"abcd", nullptr},
        {u"4111 1111 1111 111\u00BD", nullptr},   // a fraction is no digit
    };
    for (const auto& c : cases) {
        const auto card = PaymentCard::make(QString::fromUtf16(c.text));
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        if (c.number) {
            ASSERT_TRUE(card.has_value());
            EXPECT_EQ(card->number(), QString::fromLatin1(c.number));
        } else {
            EXPECT_FALSE(card.has_value());
        }
    }
}

TEST(PaymentCard, LuhnAcceptsEveryLengthFromTwelveToNineteen) {
    // Valid numbers of each length: digits "4" followed by zeros, then a check digit.
    for (int length = 12; length <= 19; ++length) {
        // The 4, the zeros (two fewer than the length) and the check digit add up to the length.
        // At 12 digits Luhn doubles the 4 to 8, so the check digit is 2; at 19 the 4 is not
        // doubled and the check digit is 6.
        QString body = QStringLiteral("4") + QString(length - 2, u'0');
        int checkDigit = 0;
        // Ends at 10 when no digit passes, which the expectation after the loop reports.
        for (; checkDigit < 10; ++checkDigit) {
            if (PaymentCard::make(body + QString::number(checkDigit))) break;
        }
        EXPECT_LT(checkDigit, 10) << length;
        // Exactly one check digit passes.
        int passing = 0;
        // Luhn adds the last digit undoubled, so the ten candidates give ten successive sums, and
        // just one of those is a multiple of ten.
        for (int d = 0; d < 10; ++d) passing += PaymentCard::make(body + QString::number(d)).has_value();
        EXPECT_EQ(passing, 1) << length;
    }
}

TEST(PaymentCard, BrandsByLeadingDigits) {
    const std::pair<const char*, PaymentCardBrand> cases[] = {
        {"4", PaymentCardBrand::visa},
        {"34", PaymentCardBrand::amex},
        {"37", PaymentCardBrand::amex},
        {"35", PaymentCardBrand::unknown},
        {"51", PaymentCardBrand::mastercard},
        {"55", PaymentCardBrand::mastercard},
        {"56", PaymentCardBrand::unknown},
        {"50", PaymentCardBrand::unknown},
        {"222100", PaymentCardBrand::mastercard},
        {"222099", PaymentCardBrand::unknown},
        {"272099", PaymentCardBrand::mastercard},
        {"272100", PaymentCardBrand::unknown},
        {"2221", PaymentCardBrand::unknown}, // the prefix read is shorter than 222100
        {"6011", PaymentCardBrand::unknown},
        {"", PaymentCardBrand::unknown},
        {"x4", PaymentCardBrand::unknown},
    };
    // These prefixes are too short to make a card, so the brand function is called directly. The
    // cases stand on both sides of each Mastercard limit: 51 to 55 by two digits, 222100 to 272099
    // by six.
    for (const auto& [digits, brand] : cases) {
        EXPECT_EQ(detectPaymentCardBrand(QString::fromLatin1(digits)), brand) << digits;
    }
}

TEST(PaymentCard, FormatsAndMasksByBrand) {
    struct Case {
        const char* number;
        const char16_t* formatted;
        const char16_t* masked;
    };
    // Amex is grouped 4-6-5, the rest in fours from the left with the remainder last. Masking
    // keeps the last four digits in their places, so in a 15-digit number that is not amex they
    // straddle two groups, as 1 and 116.
    const Case cases[] = {
        {"4111111111111111", u"4111 1111 1111 1111", u"•••• •••• •••• 1111"},
        {"378282246310005", u"3782 822463 10005", u"•••• •••••• •0005"},
        {"601111111111116", u"6011 1111 1111 116", u"•••• •••• •••1 116"},       // 15 digits, not amex
        {"4000000000000000006", u"4000 0000 0000 0000 006", u"•••• •••• •••• •••0 006"},
        {"400000000002", u"4000 0000 0002", u"•••• •••• 0002"},
    };
    for (const auto& c : cases) {
        const auto card = PaymentCard::make(QString::fromLatin1(c.number));
        ASSERT_TRUE(card.has_value()) << c.number;
        EXPECT_EQ(card->formattedNumber(), QString::fromUtf16(c.formatted)) << c.number;
        EXPECT_EQ(card->maskedNumber(), QString::fromUtf16(c.masked)) << c.number;
        EXPECT_EQ(card->displayNumber(), card->maskedNumber());
        EXPECT_EQ(card->displayNumber(false), card->formattedNumber());
    }
}

} // namespace
} // namespace zentrope
