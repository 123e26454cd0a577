#include "PaymentCardBrand.h"

#include <optional>

namespace zentrope {

namespace {

// The decimal value of the first `length` characters (fewer when the text is shorter),
// or none when they are not all ASCII digits.
std::optional<int> leadingNumber(QStringView text, qsizetype length) {
    const QStringView prefix = text.left(length);
    if (prefix.isEmpty()) return std::nullopt;
    int value = 0;
    for (const QChar c : prefix) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

PaymentCardBrand detectPaymentCardBrand(QStringView number) {
    if (number.startsWith(u'4')) return PaymentCardBrand::visa;
    if (number.startsWith(u"34") || number.startsWith(u"37")) return PaymentCardBrand::amex;
    if (const auto two = leadingNumber(number, 2); two && *two >= 51 && *two <= 55) {
        return PaymentCardBrand::mastercard;
    }
    if (const auto six = leadingNumber(number, 6); six && *six >= 222100 && *six <= 272099) {
        return PaymentCardBrand::mastercard;
    }
    return PaymentCardBrand::unknown;
}

} // namespace zentrope
