#pragma once

#include "Geometry.h"

#include <QString>

#include <optional>

namespace zentrope {

// One QR code: its payload as text (absent when the symbol carries none readable as text),
// the detector's confidence and its box normalised to the whole image, origin bottom left.
struct RecognisedBarcode {
    std::optional<QString> payload;
    float confidence = 0;
    Rect bounds;

    friend bool operator==(const RecognisedBarcode&, const RecognisedBarcode&) = default;
};

} // namespace zentrope
