#pragma once

// A run of a text counted in UTF-16 code units (QString indices), the unit that ranges from
// regular expressions, the link detector and card matches use.

#include <QtGlobal>

#include <limits>

namespace zentrope::platform {

struct Utf16Range {
    // Marks a range that names no place in a text.
    static constexpr qsizetype notFound = std::numeric_limits<qsizetype>::max();

    qsizetype location = 0;
    qsizetype length = 0;

    constexpr qsizetype end() const { return location + length; }
    constexpr bool isEmpty() const { return length <= 0; }

    friend bool operator==(const Utf16Range&, const Utf16Range&) = default;
};

} // namespace zentrope::platform
