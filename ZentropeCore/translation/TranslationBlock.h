#pragma once

#include "Geometry.h"

#include <QString>

namespace zentrope {

// Recognised lines that visibly belong together (a paragraph, a caption, a list item), to be
// translated and drawn as one. Image pixels, origin at the bottom left.
struct TranslationBlock {
    // The lines, trimmed and joined; never empty.
    QString text;
    // The lines' union grown by 3 pixels left and right and 2 at top and bottom, made integral
    // outwards and clipped to the image; at least 1 × 1.
    Rect bounds;
    // The height of the tallest line box.
    double lineHeight = 0;
    friend bool operator==(const TranslationBlock&, const TranslationBlock&) = default;
};

} // namespace zentrope
