#pragma once

#include "Geometry.h"
#include "PaymentCard.h"
#include "RecognitionTextFragment.h"
#include "Utf16Range.h"

#include <vector>

namespace zentrope {

// Finds payment-card numbers in recognised text, also when recognition split one number
// into several fragments of a line. Pure; callable from any thread.
namespace PaymentCardDetector {

struct Match {
    PaymentCard card;
    // The union of the boxes of every fragment that supplied a digit, in the fragments' space.
    Rect bounds;
    // The line, in the order of the fragment line grouping.
    int lineIndex = 0;
    // From the first digit to the last in the line's text (its fragments joined with single
    // spaces), separators included.
    platform::Utf16Range textRange;
    friend bool operator==(const Match&, const Match&) = default;
};

// Every card number, in line order and within a line in reading order.
std::vector<Match> detect(const std::vector<RecognitionTextFragment>& fragments);

} // namespace PaymentCardDetector

} // namespace zentrope
