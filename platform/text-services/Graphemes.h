#pragma once

// User-perceived characters (extended grapheme clusters) of a text and the conversion between
// character offsets and UTF-16 offsets. Recognised text is addressed by character offsets,
// while QString and the regular expressions count UTF-16 units.

#include "Utf16Range.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace zentrope::platform {

// The character boundaries of one text, computed once and then queried cheaply.
class GraphemeIndex {
public:
    explicit GraphemeIndex(QStringView text);

    // Number of user-perceived characters.
    qsizetype count() const { return qsizetype(boundaries_.size()) - 1; }
    // UTF-16 offset where character `characterOffset` starts, clamped to 0…count();
    // count() gives the text's UTF-16 length.
    qsizetype utf16Offset(qsizetype characterOffset) const;
    // Character offset of the character that contains the UTF-16 offset (clamped to the text);
    // the text's UTF-16 length gives count().
    qsizetype characterOffset(qsizetype utf16Offset) const;
    // UTF-16 range of the characters [lower, upper), clamped to the text.
    Utf16Range utf16Range(qsizetype lower, qsizetype upper) const;
    // The characters' UTF-16 boundaries: 0, …, text length (count() + 1 values).
    const std::vector<qsizetype>& boundaries() const { return boundaries_; }

private:
    std::vector<qsizetype> boundaries_;
};

// The user-perceived characters of a text, in order.
std::vector<QStringView> graphemes(QStringView text);
qsizetype graphemeCount(QStringView text);

} // namespace zentrope::platform
