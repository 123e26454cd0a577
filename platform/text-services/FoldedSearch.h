#pragma once

// Search that ignores letter case and diacritics ("resume" finds "Résumé"), for find-in-text.
// Occurrences always start and end on character boundaries of the searched text.

#include "Utf16Range.h"

#include <QStringView>

#include <optional>
#include <vector>

namespace zentrope::platform {

// The first occurrence of `query` in `text` that starts at or after the UTF-16 offset `from`;
// none for an empty query.
std::optional<Utf16Range> foldedFind(QStringView text, QStringView query, qsizetype from = 0);
// Every occurrence, left to right, each search continuing at the end of the previous one, so
// occurrences never overlap.
std::vector<Utf16Range> foldedMatches(QStringView text, QStringView query);

} // namespace zentrope::platform
