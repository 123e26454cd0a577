#include "FaceDetector.h"

#include "Dispatch.h"
#include "PluginLoader.h"
#include "SharedService.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zentrope::platform {

namespace {

// dlib's detector looks through an 80-pixel window. Upsampling the image lets it find faces of
// about 80 / scale pixels; the detector's own pyramid then covers the larger ones.
constexpr double detectorWindow = 80;
constexpr double largestScale = 2;

// An image read whole at this scale or more shows the detector faces from about 45 pixels:
// only larger ones are read in tiles as well.
constexpr double tiledBelowScale = 1.75;

// The whole image scaled down shows the detector faces from 80 / scale pixels; the tiles
// overlap by this many times that, so every smaller face lies whole inside some tile.
constexpr double tileOverlapInFaces = 1.5;

// Where tiles of that length start along a side, the last one ending at the side's end.
std::vector<int> tileStarts(int length, int tile, int overlap) {
    if (tile >= length) return {0};
    const int step = std::max(tile - overlap, tile / 2);
    std::vector<int> starts;
    for (int at = 0; at + tile < length; at += step) starts.push_back(at);
    starts.push_back(length - tile);
    return starts;
}

std::vector<FaceDetector::Tile> tilesAt(QSize size, double scale, int overlap) {
    // Square tiles where the image allows, else as long as its narrow side lets them be.
    const double tilePixels = double(FaceDetector::maximumDetectionPixels) / (scale * scale);
    const int width = std::min(size.width(), int(std::sqrt(tilePixels)));
    const int height = std::min(size.height(), int(tilePixels / width));
    // A tile narrower than the scale allows (the image is) is read at up to twice its size.
    const double read = FaceDetector::detectionScale(QSize(width, height));
    std::vector<FaceDetector::Tile> tiles;
    for (const int y : tileStarts(size.height(), height, overlap))
        for (const int x : tileStarts(size.width(), width, overlap)) tiles.push_back({QRect(x, y, width, height), read});
    return tiles;
}

double area(const Rect& rect) { return rect.width() * rect.height(); }

// One face found by several reads (the whole image and tiles, or two overlapping tiles) is
// kept once, at its most confident box.
std::vector<DetectedFace> distinct(std::vector<DetectedFace> faces) {
    std::ranges::sort(faces, [](const DetectedFace& a, const DetectedFace& b) { return a.confidence > b.confidence; });
    std::vector<DetectedFace> kept;
    for (const DetectedFace& face : faces) {
        const bool seen = std::ranges::any_of(kept, [&](const DetectedFace& other) {
            const Rect shared = other.bounds.intersected(face.bounds);
            return !shared.isNull() && area(shared) >= 0.5 * std::min(area(other.bounds), area(face.bounds));
        });
        if (!seen) kept.push_back(face);
    }
    return kept;
}

// A box normalised within the tile, normalised within the whole image (both from the bottom left).
Rect inWholeImage(const Rect& box, const QRect& tile, QSize size) {
    const double width = size.width(), height = size.height();
    const double tileBottom = height - (tile.y() + tile.height());
    return Rect((tile.x() + box.minX() * tile.width()) / width, (tileBottom + box.minY() * tile.height()) / height,
                box.width() * tile.width() / width, box.height() * tile.height() / height);
}

// Reads a large image whole and in tiles at once on the pool; the first failure fails the scan.
std::expected<std::vector<DetectedFace>, QString> detectTiled(FaceDetector& detector, const QImage& image) {
    const std::vector<FaceDetector::Tile> tiles = FaceDetector::tiles(image.size());
    if (tiles.empty()) return detector.detect(image);
    std::vector<std::expected<std::vector<DetectedFace>, QString>> reads(tiles.size() + 1);
    concurrentPerform(int(reads.size()), [&](int index) {
        if (index == 0) {
            reads[0] = detector.detect(image);
            return;
        }
        const QRect pixels = tiles[size_t(index - 1)].pixels;
        auto found = detector.detect(image.copy(pixels));
        if (found)
            for (DetectedFace& face : *found) face.bounds = inWholeImage(face.bounds, pixels, image.size());
        reads[size_t(index)] = std::move(found);
    });
    std::vector<DetectedFace> faces;
    for (auto& read : reads) {
        if (!read) return std::unexpected(read.error());
        std::ranges::move(*read, std::back_inserter(faces));
    }
    return distinct(std::move(faces));
}

// dlib, from the faces module, loaded by the first detection rather than at start.
class ModuleFaceDetector final : public FaceDetector {
public:
    std::expected<std::vector<DetectedFace>, QString> detect(const QImage& image) override
    {
        const std::expected<FaceDetector*, QString>& detector = module_.get();
        if (!detector) return std::unexpected(detector.error());
        if (image.isNull()) return (*detector)->detect(image);
        return detectTiled(**detector, image);
    }

private:
    LazyModule<FaceDetector> module_{QStringLiteral("faces"), "zentrope_faces_module"};
};

} // namespace

double FaceDetector::detectionScale(QSize size)
{
    const double pixels = double(std::max(size.width(), 1)) * std::max(size.height(), 1);
    return std::min(largestScale, std::sqrt(double(maximumDetectionPixels) / pixels));
}

std::vector<FaceDetector::Tile> FaceDetector::tiles(QSize size)
{
    const double pixels = double(std::max(size.width(), 1)) * std::max(size.height(), 1);
    const double wholeScale = detectionScale(size);
    if (wholeScale >= tiledBelowScale) return {};
    const int overlap = int(std::ceil(tileOverlapInFaces * detectorWindow / wholeScale));
    // The largest scale whose tiles, overlaps included, stay within the scan's pixels.
    for (double scale = std::min(largestScale, std::sqrt(double(maximumScanPixels) / pixels)); scale > wholeScale;
         scale *= 0.95) {
        const std::vector<Tile> laid = tilesAt(size, scale, overlap);
        const Tile& tile = laid.front();
        const double read = double(tile.pixels.width()) * tile.pixels.height() * tile.scale * tile.scale;
        if (double(laid.size()) * read <= double(maximumScanPixels)) return laid;
    }
    return {};
}

std::shared_ptr<FaceDetector> FaceDetector::shared()
{
    return SharedService<FaceDetector, ModuleFaceDetector>::get();
}

void FaceDetector::setShared(std::shared_ptr<FaceDetector> detector)
{
    SharedService<FaceDetector, ModuleFaceDetector>::set(std::move(detector));
}

} // namespace zentrope::platform
