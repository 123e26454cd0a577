#pragma once

#include <QStringView>

namespace zentrope {

// The card networks whose numbers the readers tell apart; everything else is unknown.
enum class PaymentCardBrand { visa, mastercard, amex, unknown };

// The brand of a digit string, by its leading digits. An empty string, or one that does
// not start with a number, is unknown.
PaymentCardBrand detectPaymentCardBrand(QStringView number);

} // namespace zentrope
