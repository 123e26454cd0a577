#include "TiledTextRecognition.h"

#include "Dispatch.h"
#include "Graphemes.h"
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
    const Rect intersection = a.intersected(b);
    if (intersection.isNull())
        return false;
    const double smaller = std::min(area(a), area(b));
    return smaller > 0 && area(intersection) / smaller >= duplicateOverlap;
}

// The tile as an image over the original pixels, without copying them.
std::optional<QImage> cropped(const QImage& image, const TileRect& tile)
{
    if (tile.x < 0 || tile.y < 0 || tile.width <= 0 || tile.height <= 0 || tile.x + tile.width > image.width()
        || tile.y + tile.height > image.height())
        return std::nullopt;
    if (image.depth() < 8) {
        QImage copy = image.copy(int(tile.x), int(tile.y), int(tile.width), int(tile.height));
        return copy.isNull() ? std::nullopt : std::optional<QImage>(std::move(copy));
    }
    const uchar* start = image.constBits() + tile.y * image.bytesPerLine() + tile.x * (image.depth() / 8);
    QImage view(start, int(tile.width), int(tile.height), image.bytesPerLine(), image.format());
    if (view.isNull())
        return std::nullopt;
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

struct TileResult {
    std::optional<TextRecognitionError> error;
    std::vector<RecognisedTextLine> lines;
    std::vector<RecognisedBarcode> barcodes;
};

std::expected<TiledTextReading, TextRecognitionError>
readUntiled(const QImage& image, const platform::TextRecognitionOptions& textOptions, const Options& options)
{
    const auto recognized = platform::TextRecognizer::shared()->recognise(image, textOptions, options.cancellation);
    if (!recognized)
        return std::unexpected(recognized.error());
    std::vector<platform::DetectedBarcode> detected;
    if (options.detectsQR)
        detected = platform::BarcodeDetector::shared()->detectQRCodes(image);
    for (const auto& request : options.additionalRequests)
        if (auto error = request(image))
            return std::unexpected(*error);
    return TiledTextReading{lines(*recognized, std::nullopt, image.size(), options.includesWords),
                            barcodes(detected, std::nullopt, image.size())};
}

std::expected<TiledTextReading, TextRecognitionError>
readTiled(const QImage& image, const std::vector<TileRect>& tiles, const platform::TextRecognitionOptions& textOptions,
          const Options& options)
{
    const auto recognizer = platform::TextRecognizer::shared();
    const auto detector = options.detectsQR ? platform::BarcodeDetector::shared() : nullptr;
    std::vector<TileResult> results(tiles.size());
    std::atomic<bool> failed{false};
    platform::concurrentPerform(int(tiles.size()), [&](int i) {
        TileResult& result = results[size_t(i)];
        if (failed)
            return;
        const auto tileImage = cropped(image, tiles[size_t(i)]);
        if (!tileImage) {
            result.error = cropFailure();
        } else if (auto recognized = recognizer->recognise(*tileImage, textOptions, options.cancellation)) {
            result.lines = lines(*recognized, tiles[size_t(i)], image.size(), options.includesWords);
            if (detector)
                result.barcodes = barcodes(detector->detectQRCodes(*tileImage), tiles[size_t(i)], image.size());
        } else {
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
    if (options.cancellation.isCancelled())
        return std::unexpected(cancelled());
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
    if (!(width > 0 && height > 0 && double(height) > maximumUntiledAspect * double(width)))
        return {whole};
    const qint64 tile = std::clamp(roundedHalfAway(tileAspect * double(width)), minimumTileHeight, maximumTileHeight);
    if (tile >= height)
        return {whole};
    const qint64 step = tile - roundedHalfAway(overlapFraction * double(tile));
    std::vector<TileRect> tiles{{0, 0, width, tile}};
    for (qint64 y = step; y + tile < height; y += step)
        tiles.push_back({0, y, width, tile});
    tiles.push_back({0, height - tile, width, tile});
    return tiles;
}

Rect wholeImageBox(const Rect& box, const TileRect& tile, QSize imageSize)
{
    const double w = imageSize.width();
    const double h = imageSize.height();
    return {(double(tile.x) + double(tile.width) * box.minX()) / w,
            (h - double(tile.maxY()) + double(tile.height) * box.minY()) / h, double(tile.width) * box.width() / w,
            double(tile.height) * box.height() / h};
}

std::vector<RecognisedTextLine> lines(const std::vector<platform::RecognizedText>& recognized,
                                      const std::optional<TileRect>& tile, QSize imageSize, bool includesWords)
{
    const auto toWhole = [&](const Rect& box) { return tile ? wholeImageBox(box, *tile, imageSize) : box; };
    std::vector<RecognisedTextLine> result;
    result.reserve(recognized.size());
    for (const auto& observation : recognized) {
        RecognisedTextLine line{observation.text, toWhole(observation.boundingBox), {}};
        if (includesWords) {
            const platform::GraphemeIndex characters(observation.text);
            for (const auto& range : platform::wordRanges(observation.text)) {
                const auto box = observation.characterBounds(range);
                if (!box)
                    continue;
                line.words.push_back({{characters.characterOffset(range.location), characters.characterOffset(range.end())},
                                      toWhole(*box)});
            }
        }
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
            while (k < earlier && !sameItem(kept[k].bounds, line.bounds))
                ++k;
            if (k == earlier)
                kept.push_back(std::move(line));
            else if (line.cutMargin > kept[k].cutMargin)
                kept[k] = std::move(line);
        }
    }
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
        const QString payload = barcode.payload.value_or(QString());
        auto duplicate = std::find_if(kept.begin(), kept.end(), [&](const RecognisedBarcode& k) {
            return k.payload.value_or(QString()) == payload && sameItem(k.bounds, barcode.bounds);
        });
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
    // The recogniser's bands between lines run on the pool too: a screen is read by several
    // engines at once, each line by one of them.
    const platform::TextRecognitionOptions textOptions{
        language, options.usesLanguageCorrection, options.includesWords,
        [](int count, const std::function<void(int)>& work) { platform::concurrentPerform(count, work); }};
    const auto tiles = tileRects(image.width(), image.height());
    if (tiles.size() < 2)
        return readUntiled(image, textOptions, options);
    return readTiled(image, tiles, textOptions, options);
}

} // namespace zentrope::TiledTextRecognition
