#pragma once

// A half-open run of character offsets into a line of recognised text. Characters are
// user-perceived characters (grapheme clusters), never bytes or UTF-16 units.

#include <QtGlobal>

#include <algorithm>

namespace zentrope {

struct CharacterRange {
    qsizetype lowerBound = 0;
    qsizetype upperBound = 0;

    qsizetype count() const { return std::max<qsizetype>(upperBound - lowerBound, 0); }
    bool isEmpty() const { return upperBound <= lowerBound; }
    // Both ranges non-empty and sharing at least one offset.
    bool overlaps(const CharacterRange& other) const
    {
        return !isEmpty() && !other.isEmpty() && lowerBound < other.upperBound && other.lowerBound < upperBound;
    }

    friend bool operator==(const CharacterRange&, const CharacterRange&) = default;
};

} // namespace zentrope
