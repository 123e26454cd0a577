#pragma once

// Words of a text as the system's word enumeration gives them: runs of letters, digits or
// ideographs, without the spaces and punctuation between them.

#include "Utf16Range.h"

#include <QStringView>

#include <vector>

namespace zentrope::platform {

// The UTF-16 ranges of the words of `text`, left to right.
std::vector<Utf16Range> wordRanges(QStringView text);

} // namespace zentrope::platform
