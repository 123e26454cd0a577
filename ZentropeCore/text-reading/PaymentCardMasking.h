#pragma once

#include "PaymentCard.h"
#include "Utf16Range.h"

#include <QString>

#include <vector>

namespace zentrope {

// A card number found in a text: from its first digit to its last, separators included.
struct CardNumberRange {
    platform::Utf16Range range;
    PaymentCard card;
};

// The card numbers of a text: in every run of digit groups (digits with runs of spaces, tabs,
// no-break spaces or hyphens between them), the stretches PaymentCardWindows accepts.
std::vector<CardNumberRange> cardNumberRanges(const QString& text);

// Masks card numbers wherever recognised text leaves a reader without the user revealing
// them: every number cardNumberRanges finds is replaced in place by its masked form. The rest
// of the text is unchanged.
QString maskedCardNumbers(const QString& text);

} // namespace zentrope
