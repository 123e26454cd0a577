/*
 * Turns free text into a checked card number and formats it. The factory gathers digits, tests
 * their count and checksum, and only then calls the private constructor, so the formatting methods
 * can rely on at least 12 digits.
 */
#include "PaymentCard.h"

#include "CharacterProperties.h"
#include "Graphemes.h"

namespace zentrope {

namespace {

bool isValidLuhn(QStringView digits) {
    int sum = 0;
    int position = 0;
    for (qsizetype i = digits.size() - 1; i >= 0; --i, ++position) {
        const QChar c = digits[i];
        if (c < u'0' || c > u'9') return false;
        int d = c.unicode() - u'0';
        // Every second digit from the right is doubled, and a two-digit result is replaced by its
        // digit sum: 7 gives 14, then 14 - 9 = 5.
        if (position % 2 == 1) d = d < 5 ? 2 * d : 2 * d - 9;
        sum += d;
    }
    return sum % 10 == 0;
}

// Groups of four from the start, or 4-6-5 for a 15-character American Express number.
// Counts characters, so it serves masked numbers too.
QString grouped(const QString& text, PaymentCardBrand brand) {
    std::vector<qsizetype> sizes;
    if (brand == PaymentCardBrand::amex && text.size() == 15) {
        sizes = {4, 6, 5};
    } else {
        // The last group takes what is left, so 19 characters give 4, 4, 4, 4 and 3.
        for (qsizetype left = text.size(); left > 0; left -= 4) sizes.push_back(std::min<qsizetype>(4, left));
    }
    QStringList groups;
    qsizetype start = 0;
    for (const qsizetype size : sizes) {
        groups.append(text.mid(start, size));
        start += size;
    }
    return groups.join(u' ');
}

} // namespace

std::optional<PaymentCard> PaymentCard::make(QStringView text) {
    QString digits;
    for (const QStringView character : platform::graphemes(text)) {
        if (const auto value = platform::wholeNumberValue(character)) digits += QString::number(*value);
        // Tested inside the loop so that a long text is given up at the twentieth digit.
        if (digits.size() > 19) return std::nullopt;
    }
    if (digits.size() < 12 || !isValidLuhn(digits)) return std::nullopt;
    return PaymentCard(std::move(digits));
}

PaymentCardBrand PaymentCard::brand() const { return detectPaymentCardBrand(number_); }

QString PaymentCard::formattedNumber() const { return grouped(number_, brand()); }

QString PaymentCard::maskedNumber() const {
    // Cannot go negative: 12 digits, the fewest allowed, hide 8.
    const qsizetype hidden = number_.size() - 4;
    return grouped(QString(hidden, QChar(0x2022)) + number_.right(4), brand());
}

} // namespace zentrope
