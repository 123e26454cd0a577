#pragma once

// The one place where text and QR codes are read from an image. An image more than twice as
// tall as it is wide (a scrolled capture of a long page) is cut into overlapping full-width
// bands of bounded height that are read in parallel; their results are mapped back to the
// whole image and the copies the overlap produces are removed. Other images are read in one
// pass, in which the recogniser reads its blocks of text on the pool. Synchronous and
// stateless: callers run it on a queue of their own.
//
// Tile rectangles are image pixels with the origin at the top left; every box in the results
// is normalised to the whole image with the origin at the bottom left.

#include "TiledTextReading.h"

#include "BarcodeDetector.h"
#include "CancellationFlag.h"
#include "TextRecognitionError.h"
#include "TextRecognizer.h"

#include <QImage>
#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace zentrope::TiledTextRecognition {

// An image is tiled only when its height is more than this times its width.
inline constexpr double maximumUntiledAspect = 2.0;
// Preferred tile height as a multiple of the image width.
inline constexpr double tileAspect = 1.5;
inline constexpr qint64 minimumTileHeight = 800;
inline constexpr qint64 maximumTileHeight = 2400;
// Overlap of neighbouring tiles as a share of the tile height.
inline constexpr double overlapFraction = 0.1;
// Two boxes whose intersection covers at least this share of the smaller one are one item.
inline constexpr double duplicateOverlap = 0.5;

// A tile: image pixels, origin at the top left.
struct TileRect {
    qint64 x = 0;
    qint64 y = 0;
    qint64 width = 0;
    qint64 height = 0;
    qint64 minY() const { return y; }
    qint64 maxY() const { return y + height; }
    friend bool operator==(const TileRect&, const TileRect&) = default;
};

// More work done on the whole image together with the read (face detection of the
// sensitive-data scan); the caller keeps its own results. A failure ends the read.
using AdditionalRequest = std::function<std::optional<platform::TextRecognitionError>(const QImage&)>;

struct Options {
    bool usesLanguageCorrection = true;
    // Every line carries its word boxes.
    bool includesWords = false;
    // Every line carries the boxes of its characters (the sensitive-data scan).
    bool includesCharacters = false;
    bool detectsQR = false;
    std::vector<AdditionalRequest> additionalRequests;
    // A read nobody waits for (the links of the image an editor shows): it takes no thread of
    // the pool and runs on the caller's thread alone, tile after tile and block after block, so
    // that captures and their encoding keep the other cores.
    bool runsInBackground = false;
    // Only the words with a dot inside them are read (TextRecognitionOptions).
    bool readsDottedWordsOnly = false;
    // Set by the owner to stop the read; it then ends with Code::requestCancelled.
    platform::CancellationFlag cancellation;
};

// Reads the image on the calling thread. `language` is one BCP-47 tag (the user's setting);
// empty leaves the recogniser's default.
std::expected<TiledTextReading, platform::TextRecognitionError>
read(const QImage& image, const QString& language, const Options& options = {});

// The tiles of an image of that pixel size; one rectangle (0, 0, w, h) when it is not tiled.
std::vector<TileRect> tileRects(qint64 width, qint64 height);

// Lines of one recognised tile (or of the whole image when `tile` is none).
std::vector<RecognisedTextLine> lines(const std::vector<platform::RecognizedText>& recognized,
                                      const std::optional<TileRect>& tile, QSize imageSize, bool includesWords,
                                      bool includesCharacters = false);
std::vector<RecognisedBarcode> barcodes(const std::vector<platform::DetectedBarcode>& detected,
                                        const std::optional<TileRect>& tile, QSize imageSize);
// Maps a box normalised within the tile to the whole image.
Rect wholeImageBox(const Rect& box, const TileRect& tile, QSize imageSize);
// Per-tile line groups, in tile order, to one list without copies, top to bottom.
std::vector<RecognisedTextLine> merge(std::vector<std::vector<RecognisedTextLine>> groups);
std::vector<RecognisedBarcode> mergeBarcodes(std::vector<RecognisedBarcode> barcodes);

} // namespace zentrope::TiledTextRecognition
