#pragma once

#include "CharacterRange.h"
#include "Geometry.h"

#include <QString>

#include <limits>
#include <vector>

namespace zentrope {

// One recognised line: the top candidate's text exactly as recognised (not trimmed), its box
// normalised to the whole image (0…1, origin bottom left) and, when asked for, its words and
// its characters (runs of them where the recogniser boxed several as one; spaces have none).
struct RecognisedTextLine {
    struct Word {
        // Character offsets into the line's text.
        CharacterRange range;
        // Normalised to the whole image, origin bottom left.
        Rect bounds;
        friend bool operator==(const Word&, const Word&) = default;
    };

    QString text;
    Rect bounds;
    std::vector<Word> words;
    // For a line read from a tile: the distance in image pixels from the line's box to the
    // nearest tile edge that cuts through the image; infinity for a line read without tiling.
    // The copy of a line farther from a cut is the one kept.
    double cutMargin = std::numeric_limits<double>::infinity();
    std::vector<Word> characters;

    friend bool operator==(const RecognisedTextLine&, const RecognisedTextLine&) = default;
};

} // namespace zentrope
