/*
 * Reads the text lines and QR codes of an image, cutting a tall one into overlapping tiles. The
 * entry point at the end picks a single pass or tiles; both find the codes first, paint them white
 * and then recognise the text. Tiles may be read at once, each filling its own result slot, and
 * are afterwards combined in order from top to bottom. Tile rectangles are pixels counted from the
 * top, while boxes are shares of the image counted from the bottom, so results are converted to
 * the whole image before duplicates from the overlaps are merged.
 */
#include "TiledTextRecognition.h"

#include "Dispatch.h"
#include "Graphemes.h"
#include "ReadingScope.h"
#include "WordBoundaries.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace zentrope::TiledTextRecognition {

namespace {

using platform::TextRecognitionError;

qint64 roundedHalfAway(double value)
{
    return qint64(std::round(value));
}

double area(const Rect& r)
{
    return r.width() * r.height();
}

// Two boxes are one item when their intersection covers enough of the smaller one.
bool sameItem(const Rect& a, const Rect& b)
{
    // Measuring against the smaller box lets a cut-off piece match the full line it belongs to:
    // with areas of 100 and 40 and an intersection of 30, the share is 0.75, not 0.3. Boxes
    // without area never match, which also avoids a division by zero.
    const Rect intersection = a.intersected(b);
    if (intersection.isNull())
        return false;
    const double smaller = std::min(area(a), area(b));
    return smaller > 0 && area(intersection) / smaller >= duplicateOverlap;
}

// The tile as an image over the original pixels, without copying them.
std::optional<QImage> cropped(const QImage& image, const TileRect& tile)
{
    // The view below is plain pointer arithmetic, so a tile reaching outside the image has to be
    // refused here.
    if (tile.x < 0 || tile.y < 0 || tile.width <= 0 || tile.height <= 0 || tile.x + tile.width > image.width()
        || tile.y + tile.height > image.height())
        return std::nullopt;
    // With less than a byte per pixel a tile's left edge can fall inside a byte, where no pointer
    // can start, so these formats are copied.
    if (image.depth() < 8) {
        QImage copy = image.copy(int(tile.x), int(tile.y), int(tile.width), int(tile.height));
        return copy.isNull() ? std::nullopt : std::optional<QImage>(std::move(copy));
    }
    // The view borrows the pixels, so the source image must outlive it. It keeps the source's
    // bytes per line, which makes each row skip the pixels beside the tile.
    const uchar* start = image.constBits() + tile.y * image.bytesPerLine() + tile.x * (image.depth() / 8);
    QImage view(start, int(tile.width), int(tile.height), image.bytesPerLine(), image.format());
    if (view.isNull())
        return std::nullopt;
    // An image built over raw pixels has no colour table of its own, and indexed pixels mean
    // nothing without one.
    if (!image.colorTable().isEmpty())
        view.setColorTable(image.colorTable());
    return view;
}

TextRecognitionError cropFailure()
{
    return {TextRecognitionError::Code::invalidImage, QStringLiteral("The image could not be cut into tiles.")};
}

TextRecognitionError cancelled()
{
    return {TextRecognitionError::Code::requestCancelled, QStringLiteral("The text recognition was cancelled.")};
}

// The image with the QR codes found in it painted over with white, so that the text read does
// not take their modules for letters; the image itself when there are none.
QImage withoutCodes(const QImage& image, const std::vector<platform::DetectedBarcode>& codes)
{
    if (codes.empty())
        return image;
    // The fill below writes whole 32-bit pixels, which this format guarantees. The caller's image
    // stays unchanged, because scanLine detaches the copy if the two still share their data.
    QImage painted = image.convertToFormat(QImage::Format_RGB32);
    // A module's width of quiet zone around the corners found, which the box leaves out.
    constexpr double quietShare = 0.04;
    for (const auto& code : codes) {
        const Rect& box = code.boundingBox;
        const double left = (box.minX() - quietShare * box.width()) * image.width();
        const double right = (box.maxX() + quietShare * box.width()) * image.width();
        // The box counts from the bottom and pixel rows from the top, so the vertical ends swap.
        // For a box from 0.2 to 0.4 in an image 1000 high, the margin is 0.008, and the painted
        // rows run from 592 to 808.
        const double top = (1 - box.maxY() - quietShare * box.height()) * image.height();
        const double bottom = (1 - box.minY() + quietShare * box.height()) * image.height();
        // Rounding outwards covers partly touched pixels, and clamping keeps the writes inside the
        // image when the margin passes its border.
        const int x0 = std::clamp(int(std::floor(left)), 0, image.width());
        const int x1 = std::clamp(int(std::ceil(right)), 0, image.width());
        const int y0 = std::clamp(int(std::floor(top)), 0, image.height());
        const int y1 = std::clamp(int(std::ceil(bottom)), 0, image.height());
        for (int y = y0; y < y1; ++y)
            std::fill_n(reinterpret_cast<QRgb*>(painted.scanLine(y)) + x0, x1 - x0, qRgb(255, 255, 255));
    }
    return painted;
}

// Runs work(0) … work(count - 1): on the pool and this thread at once, or on this thread
// alone for a read in the background.
void perform(const Options& options, int count, const std::function<void(int)>& work)
{
    if (options.runsInBackground)
        for (int i = 0; i < count; ++i)
            work(i);
    else
        platform::concurrentPerform(count, work);
}

// What one tile leaves behind. A tile skipped after another's failure has neither error nor lines;
// one whose text read failed may still carry barcodes.
struct TileResult {
    std::optional<TextRecognitionError> error;
    std::vector<RecognisedTextLine> lines;
    std::vector<RecognisedBarcode> barcodes;
};

std::expected<TiledTextReading, TextRecognitionError>
readUntiled(const QImage& image, const platform::TextRecognitionOptions& textOptions, const Options& options)
{
    std::vector<platform::DetectedBarcode> detected;
    if (options.detectsQR)
        detected = platform::BarcodeDetector::shared()->detectQRCodes(image);
    const auto recognized =
        platform::TextRecognizer::shared()->recognise(withoutCodes(image, detected), textOptions, options.cancellation);
    if (!recognized)
        return std::unexpected(recognized.error());
    // Additional requests see the original image, not the painted one. They run one after the
    // other, and the first error discards the text already read.
    for (const auto& request : options.additionalRequests)
        if (auto error = request(image))
            return std::unexpected(*error);
    return TiledTextReading{lines(*recognized, std::nullopt, image.size(), options.includesWords, options.includesCharacters),
                            barcodes(detected, std::nullopt, image.size())};
}

std::expected<TiledTextReading, TextRecognitionError>
readTiled(const QImage& image, const std::vector<TileRect>& tiles, const platform::TextRecognitionOptions& textOptions,
          const Options& options)
{
    // Both are fetched once before the work starts, so that the tiles share one recogniser and one
    // detector. A null detector means that no codes are wanted.
    const auto recognizer = platform::TextRecognizer::shared();
    const auto detector = options.detectsQR ? platform::BarcodeDetector::shared() : nullptr;
    std::vector<TileResult> results(tiles.size());
    std::atomic<bool> failed{false};
    // The work refers to local variables and its results are read right afterwards, so perform may
    // return only when each call has ended. A call writes just its own slot, which needs no lock;
    // only the failure flag is shared, and it is atomic.
    perform(options, int(tiles.size()), [&](int i) {
        TileResult& result = results[size_t(i)];
        // Saves the work of tiles not yet started once one has failed. Their empty slots cannot
        // pass for a result, since the loop below meets the recorded error and returns it.
        if (failed)
            return;
        const auto tileImage = cropped(image, tiles[size_t(i)]);
        if (!tileImage) {
            result.error = cropFailure();
        } else {
            // Codes are looked for in the tile's own pixels, so their boxes fit the painting. Only
            // the stored copies are converted to the whole image.
            const auto detected = detector ? detector->detectQRCodes(*tileImage) : std::vector<platform::DetectedBarcode>{};
            result.barcodes = barcodes(detected, tiles[size_t(i)], image.size());
            if (auto recognized = recognizer->recognise(withoutCodes(*tileImage, detected), textOptions, options.cancellation))
                result.lines = lines(*recognized, tiles[size_t(i)], image.size(), options.includesWords,
                                     options.includesCharacters);
            else
                result.error = recognized.error();
        }
        if (result.error)
            failed = true;
    });
    std::vector<std::vector<RecognisedTextLine>> groups;
    std::vector<RecognisedBarcode> found;
    for (TileResult& result : results) {
        // The first tile in order that failed names the failure, as a read tile by tile would.
        if (result.error)
            return std::unexpected(*result.error);
        groups.push_back(std::move(result.lines));
        std::move(result.barcodes.begin(), result.barcodes.end(), std::back_inserter(found));
    }
    // Catches a cancellation that came too late for a tile to report it, before the whole-image
    // work begins.
    if (options.cancellation.isCancelled())
        return std::unexpected(cancelled());
    // A code taller than the overlap can be cut by every tile that touches it, so the whole image
    // is searched as well. Codes found both ways are reduced to one by mergeBarcodes.
    if (detector) {
        auto whole = barcodes(detector->detectQRCodes(image), std::nullopt, image.size());
        std::move(whole.begin(), whole.end(), std::back_inserter(found));
    }
    for (const auto& request : options.additionalRequests)
        if (auto error = request(image))
            return std::unexpected(*error);
    return TiledTextReading{merge(std::move(groups)), mergeBarcodes(std::move(found))};
}

} // namespace

std::vector<TileRect> tileRects(qint64 width, qint64 height)
{
    const TileRect whole{0, 0, width, height};
    // An image without width or height also gives a single tile, which keeps the division into
    // steps away from it.
    if (!(width > 0 && height > 0 && double(height) > maximumUntiledAspect * double(width)))
        return {whole};
    const qint64 tile = std::clamp(roundedHalfAway(tileAspect * double(width)), minimumTileHeight, maximumTileHeight);
    if (tile >= height)
        return {whole};
    const qint64 step = tile - roundedHalfAway(overlapFraction * double(tile));
    std::vector<TileRect> tiles{{0, 0, width, tile}};
    // Stops before a tile would reach the lower edge; the last tile is then set flush with that
    // edge at full height. For a height of 2500, tiles of 1000 and a step of 900, tiles start at
    // 0, 900 and 1500, so the last pair overlaps by 400 instead of 100.
    for (qint64 y = step; y + tile < height; y += step)
        tiles.push_back({0, y, width, tile});
    tiles.push_back({0, height - tile, width, tile});
    return tiles;
}

Rect wholeImageBox(const Rect& box, const TileRect& tile, QSize imageSize)
{
    const double w = imageSize.width();
    const double h = imageSize.height();
    // The tile's distance from the bottom is added first, then the box scaled by the tile's size.
    // In an image 1000 high, a tile covering rows 200 to 600 has 400 below it, so a box at 0.5
    // with height 0.1 lands at (400 + 200) / 1000 = 0.6 with height 0.04.
    return {(double(tile.x) + double(tile.width) * box.minX()) / w,
            (h - double(tile.maxY()) + double(tile.height) * box.minY()) / h, double(tile.width) * box.width() / w,
            double(tile.height) * box.height() / h};
}

std::vector<RecognisedTextLine> lines(const std::vector<platform::RecognizedText>& recognized,
                                      const std::optional<TileRect>& tile, QSize imageSize, bool includesWords,
                                      bool includesCharacters)
{
    // Without a tile the recogniser saw the whole image, and its boxes already have the right
    // scale.
    const auto toWhole = [&](const Rect& box) { return tile ? wholeImageBox(box, *tile, imageSize) : box; };
    std::vector<RecognisedTextLine> result;
    result.reserve(recognized.size());
    for (const auto& observation : recognized) {
        RecognisedTextLine line{observation.text, toWhole(observation.boundingBox), {}};
        if (includesWords) {
            const platform::GraphemeIndex characters(observation.text);
            for (const auto& range : platform::wordRanges(observation.text)) {
                const auto box = observation.characterBounds(range);
                // A word without a box is left out, so the words of a line need not cover its
                // whole text.
                if (!box)
                    continue;
                // Ranges go through characterOffset here and for the characters below, so both
                // index the text in the same unit.
                line.words.push_back({{characters.characterOffset(range.location), characters.characterOffset(range.end())},
                                      toWhole(*box)});
            }
        }
        if (includesCharacters) {
            const platform::GraphemeIndex characters(observation.text);
            for (const auto& box : observation.characterBoxes)
                line.characters.push_back({{characters.characterOffset(box.range.location),
                                            characters.characterOffset(box.range.end())},
                                           toWhole(box.bounds)});
        }
        // The cut margin is the distance in pixels to the nearest tile edge that runs through the
        // image; an edge on the image's own border cuts nothing and does not count. In a middle
        // tile 400 high, a line from 0.05 to 0.15 is 340 from the top and 20 from the bottom, so
        // 20 counts. The merge uses it to choose between two readings of one line.
        if (tile) {
            const Rect& b = observation.boundingBox;
            const double tileHeight = double(tile->height);
            if (tile->minY() > 0)
                line.cutMargin = std::min(line.cutMargin, tileHeight * (1 - b.maxY()));
            if (tile->maxY() < imageSize.height())
                line.cutMargin = std::min(line.cutMargin, tileHeight * b.minY());
        }
        result.push_back(std::move(line));
    }
    return result;
}

std::vector<RecognisedBarcode> barcodes(const std::vector<platform::DetectedBarcode>& detected,
                                        const std::optional<TileRect>& tile, QSize imageSize)
{
    std::vector<RecognisedBarcode> result;
    result.reserve(detected.size());
    for (const auto& barcode : detected)
        result.push_back({barcode.payload, barcode.confidence,
                          tile ? wholeImageBox(barcode.boundingBox, *tile, imageSize) : barcode.boundingBox});
    return result;
}

std::vector<RecognisedTextLine> merge(std::vector<std::vector<RecognisedTextLine>> groups)
{
    std::vector<RecognisedTextLine> kept;
    for (auto& group : groups) {
        // Lines of one tile are never compared with each other, only with earlier tiles'.
        const size_t earlier = kept.size();
        for (auto& line : group) {
            size_t k = 0;
            // The first earlier line that matches is taken, so the groups have to arrive in tile
            // order for a repeatable result.
            while (k < earlier && !sameItem(kept[k].bounds, line.bounds))
                ++k;
            if (k == earlier)
                kept.push_back(std::move(line));
            else if (line.cutMargin > kept[k].cutMargin)
                kept[k] = std::move(line);
        }
    }
    // A larger middle lies higher in the image and comes first. The middles are compared exactly,
    // because a tolerance would break the consistent order that sorting requires. Lines equal in
    // both keys stay in tile order.
    std::stable_sort(kept.begin(), kept.end(), [](const RecognisedTextLine& a, const RecognisedTextLine& b) {
        if (a.bounds.midY() != b.bounds.midY())
            return a.bounds.midY() > b.bounds.midY();
        return a.bounds.minX() < b.bounds.minX();
    });
    return kept;
}

std::vector<RecognisedBarcode> mergeBarcodes(std::vector<RecognisedBarcode> barcodes)
{
    std::vector<RecognisedBarcode> kept;
    for (auto& barcode : barcodes) {
        // A code without a payload counts as one with an empty payload, so two unread codes at the
        // same place become one.
        const QString payload = barcode.payload.value_or(QString());
        auto duplicate = std::find_if(kept.begin(), kept.end(), [&](const RecognisedBarcode& k) {
            return k.payload.value_or(QString()) == payload && sameItem(k.bounds, barcode.bounds);
        });
        // Unlike lines, codes are compared with everything kept so far, even from the same tile.
        // The larger box wins, and equal sizes keep the first found.
        if (duplicate == kept.end())
            kept.push_back(std::move(barcode));
        else if (area(barcode.bounds) > area(duplicate->bounds))
            *duplicate = std::move(barcode);
    }
    return kept;
}

std::expected<TiledTextReading, TextRecognitionError> read(const QImage& image, const QString& language,
                                                           const Options& options)
{
    // No read starts once the application has ended reading on its way out: the recognisers
    // and the plug-ins they load may be gone.
    const ReadingScope scope(options.cancellation);
    // A refused read reports the same error as a cancelled one. The scope lives until this
    // function returns and so spans the whole read.
    if (!scope.isAdmitted())
        return std::unexpected(cancelled());
    // The recogniser's bands between lines run on the pool too: a screen is read by several
    // engines at once, each line by one of them.
    platform::TextRecognitionOptions textOptions{language, options.usesLanguageCorrection,
                                                 options.includesWords || options.includesCharacters};
    textOptions.readsDottedWordsOnly = options.readsDottedWordsOnly;
    // A background read leaves this unset and also works through its tiles one by one, so that it
    // does not spread over the pool.
    if (!options.runsInBackground)
        textOptions.performAtOnce = [](int count, const std::function<void(int)>& work) {
            platform::concurrentPerform(count, work);
        };
    const auto tiles = tileRects(image.width(), image.height());
    if (tiles.size() < 2)
        return readUntiled(image, textOptions, options);
    return readTiled(image, tiles, textOptions, options);
}

} // namespace zentrope::TiledTextRecognition
