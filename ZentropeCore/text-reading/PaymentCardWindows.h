#pragma once

#include "PaymentCard.h"

#include <QStringView>

#include <span>
#include <vector>

namespace zentrope {

// Finds the card numbers in one run of digit groups (digits with runs of spaces or hyphens
// between them), wherever they sit in it: the run itself, or any stretch of 12 to 19 of its
// digits, since a number often follows other digits on a line (an order number, a quantity,
// a code line's unstripped number) or is glued to them. Pure; callable from any thread.
namespace PaymentCardWindows {

// Digits of a run that make one card: `count` digits from the `first`.
struct Window {
    qsizetype first = 0;
    qsizetype count = 0;
    PaymentCard card;
};

// `digits` holds ASCII digits only; `groupStarts` the indices in it where a group begins after
// separators (0 may be left out). The windows do not overlap and come in order. A stretch
// shorter than the whole run must also carry a brand's prefix and one of its lengths, which
// keeps ordinary long numbers (dates, phone and order numbers) unmasked; stretches that
// keep to whole groups are preferred over ones that cut a group.
std::vector<Window> find(QStringView digits, std::span<const qsizetype> groupStarts);

// Whether a character may stand between the groups of a number: a space, a tab, a no-break
// space, a narrow no-break space or a hyphen.
bool isGroupSeparator(QStringView character);

} // namespace PaymentCardWindows

} // namespace zentrope
