#pragma once

// Groups the recognised lines of a capture into translation blocks: a line joins the block
// whose last line it continues (similar height, little gap, horizontal overlap, aligned left
// edges or centres), the nearest one above it when several qualify.

#include "EditorTextIndex.h"
#include "TranslationBlock.h"

#include <QStringList>

#include <vector>

namespace zentrope::TranslationBlockGrouper {

// The largest vertical gap between two lines of one block, as a share of the taller line.
inline constexpr double maximumGap = 0.5;
// The smallest ratio of the shorter to the taller line of one block.
inline constexpr double minimumHeightRatio = 0.6;
// The largest overlap of two consecutive lines of one block, as a share of the taller line.
inline constexpr double maximumOverlap = 0.25;

// The blocks in the order of their first lines in the index.
std::vector<TranslationBlock> blocks(const EditorTextIndex& index);

// Whether the later line continues the block whose last line is `previous`.
bool continues(const EditorTextLine& previous, const EditorTextLine& next);

// The trimmed, non-empty texts joined by spaces, except between two characters of the scripts
// written without spaces (CJK punctuation, kana, ideographs, full-width forms).
QString joined(const QStringList& texts);

} // namespace zentrope::TranslationBlockGrouper
