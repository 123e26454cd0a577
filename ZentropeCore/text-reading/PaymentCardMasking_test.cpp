#include "PaymentCardMasking.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

TEST(PaymentCardMasking, MasksValidNumbersInPlace) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"let card = \"4111 1111 1111 1111\"", u"let card = \"•••• •••• •••• 1111\""},
        {u"pay(4111-1111-1111-1111)", u"pay(•••• •••• •••• 1111)"},
        {u"4111111111111111 and 5555555555554444",
         u"•••• •••• •••• 1111 and •••• •••• •••• 4444"},                     // masks may be longer
        {u"id 4111111111111112", u"id 4111111111111112"},                     // Luhn failure
        {u"4111111111111", u"4111111111111"},                                 // 13 digits, Luhn failure
        {u"41111111111111111111", u"41111111111111111111"},                   // 20 digits: no match
        {u"x4111111111111111y", u"x•••• •••• •••• 1111y"},
        {u"4111  1111 1111 1111", u"4111  1111 1111 1111"},                   // double space splits it
        {u"", u""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(maskedCardNumbers(QString::fromUtf16(text)), QString::fromUtf16(expected))
            << QString::fromUtf16(text).toStdString();
    }
}

} // namespace
} // namespace zentrope
