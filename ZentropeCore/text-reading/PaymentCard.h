#pragma once

#include "PaymentCardBrand.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace zentrope {

// A validated payment-card number: 12 to 19 ASCII digits passing the Luhn check. No other
// value of this type exists, so holders never re-check it.
class PaymentCard {
public:
    // Keeps the digits of any text (full-width and other numeric characters give their
    // decimal value) and gives a card only for 12 to 19 Luhn-valid digits.
    static std::optional<PaymentCard> make(QStringView text);

    const QString& number() const { return number_; }
    PaymentCardBrand brand() const;
    // The number grouped for its brand: 4-6-5 for a 15-digit American Express number,
    // otherwise in fours.
    QString formattedNumber() const;
    // A bullet for every digit but the last four, grouped as the brand groups its digits.
    QString maskedNumber() const;
    QString displayNumber(bool masked = true) const { return masked ? maskedNumber() : formattedNumber(); }

    friend bool operator==(const PaymentCard& a, const PaymentCard& b) { return a.number_ == b.number_; }

private:
    explicit PaymentCard(QString number) : number_(std::move(number)) {}
    QString number_;
};

} // namespace zentrope
