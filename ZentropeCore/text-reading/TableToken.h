#pragma once

#include "Geometry.h"

#include <QString>

namespace zentrope {

// One run of non-white-space characters of a recognised line, with the image area of its
// characters (pixels, origin at the bottom left) and the index of its line.
struct TableToken {
    QString text;
    Rect bounds;
    int line = 0;
    friend bool operator==(const TableToken&, const TableToken&) = default;
};

} // namespace zentrope
