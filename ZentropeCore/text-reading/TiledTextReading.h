#pragma once

#include "RecognisedBarcode.h"
#include "RecognisedTextLine.h"

#include <vector>

namespace zentrope {

// The result of one read of an image: the recognised lines (in the recogniser's order for an
// image read in one pass; top to bottom, then left to right, for an image read in tiles) and
// the QR codes.
struct TiledTextReading {
    std::vector<RecognisedTextLine> lines;
    std::vector<RecognisedBarcode> barcodes;

    friend bool operator==(const TiledTextReading&, const TiledTextReading&) = default;
};

} // namespace zentrope
