#pragma once

#include "Geometry.h"

#include <QString>

namespace zentrope {

// One recognised piece of text with its box, the input of line grouping and of payment-card
// detection. The box may be in any unit, as long as all fragments of one call share it.
struct RecognitionTextFragment {
    QString value;
    Rect bounds;

    friend bool operator==(const RecognitionTextFragment&, const RecognitionTextFragment&) = default;
};

} // namespace zentrope
