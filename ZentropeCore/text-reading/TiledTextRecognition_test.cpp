#include "TiledTextRecognition.h"

#include "RecognitionTestImages.h"

#include <gtest/gtest.h>

#include <thread>

#include <QImage>

#include <limits>

using namespace zentrope;
using namespace zentrope::TiledTextRecognition;
using platform::TextRecognitionError;

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

RecognisedTextLine line(const QString& text, Rect bounds, double cutMargin = infinity)
{
    return {text, bounds, {}, cutMargin};
}

std::vector<QString> texts(const std::vector<RecognisedTextLine>& lines)
{
    std::vector<QString> result;
    for (const auto& l : lines)
        result.push_back(l.text);
    return result;
}

} // namespace

TEST(TiledTextRecognition, TileRects)
{
    struct Case {
        qint64 width, height;
        qint64 tileHeight;
        std::vector<qint64> tops;
    };
    const Case cases[] = {
        {1000, 2000, 2000, {0}},                                  // exactly twice as tall: one pass
        {1000, 2001, 1500, {0, 501}},
        {1000, 5000, 1500, {0, 1350, 2700, 3500}},
        {400, 900, 800, {0, 100}},                                // clamped up to 800
        {300, 700, 700, {0}},                                     // tile would not be shorter
        {2000, 5000, 2400, {0, 2160, 2600}},                      // clamped down to 2400
        {1170, 9000, 1755, {0, 1579, 3158, 4737, 6316, 7245}},    // rounding half away from zero
        {0, 0, 0, {0}},
        {0, 500, 500, {0}},
    };
    for (const auto& c : cases) {
        std::vector<TileRect> expected;
        for (qint64 top : c.tops)
            expected.push_back({0, top, c.width, c.tileHeight});
        EXPECT_EQ(tileRects(c.width, c.height), expected) << c.width << " x " << c.height;
    }
}

TEST(TiledTextRecognition, WholeImageBoxFlipsTheTileIntoTheImage)
{
    const Rect box = wholeImageBox({0.1, 0.2, 0.5, 0.1}, {0, 1350, 1000, 1500}, {1000, 5000});
    EXPECT_DOUBLE_EQ(box.minX(), 0.1);
    EXPECT_DOUBLE_EQ(box.minY(), (5000.0 - 2850 + 300) / 5000);
    EXPECT_DOUBLE_EQ(box.width(), 0.5);
    EXPECT_DOUBLE_EQ(box.height(), 150.0 / 5000);
}

TEST(TiledTextRecognition, MergeKeepsTheCopyFarthestFromACut)
{
    struct Case {
        const char* name;
        std::vector<std::vector<RecognisedTextLine>> groups;
        std::vector<QString> expected;
    };
    const Case cases[] = {
        {"a line cut by the tile edge is replaced in its slot by the whole copy",
         {{line("top", {0, 0.9, 0.5, 0.05}), line("half", {0, 0.50, 0.5, 0.02}, 3)},
          {line("whole line", {0, 0.495, 0.6, 0.03}, 80), line("low", {0, 0.1, 0.5, 0.05}, 200)}},
         {"top", "whole line", "low"}},
        {"the later copy is dropped unless strictly farther from a cut",
         {{line("first", {0, 0.5, 0.5, 0.04}, 50)}, {line("second", {0, 0.5, 0.5, 0.04}, 50)}},
         {"first"}},
        {"lines of one tile are never merged with each other",
         {{line("a", {0, 0.5, 0.5, 0.04}), line("b", {0.1, 0.5, 0.5, 0.04})}},
         {"a", "b"}},
        {"boxes sharing less than half of the smaller are different lines",
         {{line("a", {0, 0.5, 0.5, 0.04})}, {line("b", {0, 0.525, 0.5, 0.04}, 90)}},
         {"b", "a"}},
        {"equal centres read left to right, any difference top to bottom",
         {{line("right", {0.6, 0.5, 0.2, 0.04}), line("left", {0.1, 0.5, 0.2, 0.04}),
           line("lower left", {0.0, 0.4999, 0.2, 0.04})}},
         {"left", "right", "lower left"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(merge(c.groups)), c.expected) << c.name;
}

TEST(TiledTextRecognition, MergeBarcodesByPayloadAndPlace)
{
    const auto code = [](std::optional<QString> payload, Rect box) { return RecognisedBarcode{std::move(payload), 1, box}; };
    const auto merged = mergeBarcodes({
        code("x", {0.1, 0.1, 0.2, 0.2}),
        code("x", {0.1, 0.1, 0.25, 0.25}),     // same code, larger: takes the first slot
        code("y", {0.1, 0.1, 0.2, 0.2}),       // another payload at the same place
        code(std::nullopt, {0.6, 0.6, 0.1, 0.1}),
        code(QString(), {0.6, 0.6, 0.1, 0.1}), // no payload and an empty one are the same
        code("x", {0.7, 0.1, 0.1, 0.1}),       // same payload elsewhere
        code("x", {0.1, 0.1, 0.2, 0.2}),       // smaller than the kept copy: dropped
    });
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[0], code("x", {0.1, 0.1, 0.25, 0.25}));
    EXPECT_EQ(merged[1].payload, QStringLiteral("y"));
    EXPECT_EQ(merged[2].payload, std::nullopt);
    EXPECT_EQ(merged[3].bounds, Rect(0.7, 0.1, 0.1, 0.1));
}

TEST(TiledTextRecognition, LinesCountWordsInCharactersAndMeasureCutMargins)
{
    // "é" is e + combining accent and the emoji two UTF-16 units: one character each.
    platform::RecognizedText text{QStringLiteral("e\u0301t\u00e9 \U0001F600 fin"), {0.1, 0.2, 0.8, 0.1}, {}};
    text.characterBoxes = {{{0, 4}, {0.1, 0.2, 0.3, 0.1}}, {{8, 3}, {0.6, 0.2, 0.3, 0.1}}};
    const TileRect middle{0, 1000, 500, 800};
    const auto read = lines({text}, middle, {500, 4000}, true);
    ASSERT_EQ(read.size(), 1u);
    // The emoji is not a word; "fin" starts at character 6.
    ASSERT_EQ(read[0].words.size(), 2u);
    EXPECT_EQ(read[0].words[0].range, (CharacterRange{0, 3}));
    EXPECT_EQ(read[0].words[1].range, (CharacterRange{6, 9}));
    EXPECT_EQ(read[0].words[1].bounds, wholeImageBox({0.6, 0.2, 0.3, 0.1}, middle, {500, 4000}));
    EXPECT_DOUBLE_EQ(read[0].cutMargin, 800 * 0.2); // nearer the bottom cut than the top one

    const TileRect first{0, 0, 500, 800};
    EXPECT_DOUBLE_EQ(lines({text}, first, {500, 4000}, false)[0].cutMargin, 800 * 0.2);
    const TileRect last{0, 3200, 500, 800};
    EXPECT_DOUBLE_EQ(lines({text}, last, {500, 4000}, false)[0].cutMargin, 800 * (1 - 0.3));
    const auto untiled = lines({text}, std::nullopt, {500, 400}, false);
    EXPECT_TRUE(untiled[0].words.empty());
    EXPECT_EQ(untiled[0].cutMargin, infinity);
    EXPECT_EQ(untiled[0].bounds, text.boundingBox);
}

namespace {

// Images whose first column encodes each row's index, so a fake recogniser can tell which
// tile it was handed.
QImage rowCodedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < height; ++y)
        image.setPixel(0, y, qRgb(y >> 8, y & 0xff, 0));
    return image;
}

int topRow(const QImage& tile)
{
    const QRgb pixel = tile.pixel(0, 0);
    return qRed(pixel) << 8 | qGreen(pixel);
}

using TiledReadTest = zentrope::testing::WithFakeRecognition;

} // namespace

TEST_F(TiledReadTest, UntiledImagesKeepTheRecognisersOrder)
{
    recognizer->answer = [](const QImage&, const platform::TextRecognitionOptions&) {
        return std::vector<platform::RecognizedText>{{"low", {0, 0.1, 1, 0.1}, {}}, {"high", {0, 0.8, 1, 0.1}, {}}};
    };
    detector->answer = [](const QImage&) { return std::vector<platform::DetectedBarcode>{{"code", 1, {0.2, 0.2, 0.1, 0.1}}}; };
    int additionalRuns = 0;
    Options options;
    options.detectsQR = true;
    options.usesLanguageCorrection = false;
    options.additionalRequests = {[&](const QImage& image) {
        EXPECT_EQ(image.size(), QSize(400, 300));
        ++additionalRuns;
        return std::optional<TextRecognitionError>();
    }};
    const auto reading = read(rowCodedImage(400, 300), QStringLiteral("de-DE"), options);
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(texts(reading->lines), (std::vector<QString>{"low", "high"}));
    ASSERT_EQ(reading->barcodes.size(), 1u);
    EXPECT_EQ(additionalRuns, 1);
    ASSERT_EQ(recognizer->requests().size(), 1u);
    EXPECT_EQ(recognizer->requests()[0].options.language, QStringLiteral("de-DE"));
    EXPECT_FALSE(recognizer->requests()[0].options.usesLanguageCorrection);
    EXPECT_FALSE(recognizer->requests()[0].options.includesCharacterBoxes);
    // The recogniser may read the image's bands on the pool.
    EXPECT_TRUE(bool(recognizer->requests()[0].options.performAtOnce));
}

TEST_F(TiledReadTest, TheTextReadSeesNoQRCodeAndABackgroundReadStaysOnItsThread)
{
    // A black image with a code found in its middle: the recogniser is handed the image with
    // the code painted white (with a little of its quiet zone), the rest as it was.
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::black);
    detector->answer = [](const QImage&) { return std::vector<platform::DetectedBarcode>{{"code", 1, {0.25, 0.25, 0.5, 0.5}}}; };
    std::vector<QImage> seen;
    std::vector<std::thread::id> threads;
    recognizer->answer = [&](const QImage& handed, const platform::TextRecognitionOptions&) {
        seen.push_back(handed.copy());
        threads.push_back(std::this_thread::get_id());
        return std::vector<platform::RecognizedText>{};
    };
    Options options;
    options.detectsQR = true;
    ASSERT_TRUE(read(image, QString(), options).has_value());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].pixel(200, 150), qRgb(255, 255, 255));
    EXPECT_EQ(seen[0].pixel(97, 72), qRgb(255, 255, 255));
    EXPECT_EQ(seen[0].pixel(90, 150), qRgb(0, 0, 0));
    EXPECT_EQ(seen[0].pixel(200, 240), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(200, 150), qRgb(0, 0, 0)) << "the caller's image is left as it was";

    // In the background every tile and block is read on the calling thread.
    options.runsInBackground = true;
    threads.clear();
    ASSERT_TRUE(read(rowCodedImage(400, 3000), QString(), options).has_value());
    EXPECT_GT(threads.size(), 1u);
    for (const auto id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    const auto requests = recognizer->requests();
    for (size_t i = 1; i < requests.size(); ++i)
        EXPECT_FALSE(bool(requests[i].options.performAtOnce));
}

TEST_F(TiledReadTest, TallImagesAreReadBandByBandAndMerged)
{
    // 400 x 1400: tiles of 800 rows at 0 and 600. Every tile reports one line at its own top
    // and one that the overlap puts in both tiles (image rows 650 to 700), which must appear
    // once, in the slot of the tile that holds it farther from a cut.
    recognizer->answer = [](const QImage& tile, const platform::TextRecognitionOptions&) {
        const int top = topRow(tile);
        const auto box = [&](int fromRow, int toRow) {
            return Rect(0.1, (800.0 - (toRow - top)) / 800, 0.5, double(toRow - fromRow) / 800);
        };
        return std::vector<platform::RecognizedText>{{QStringLiteral("tile at %1").arg(top), box(top + 10, top + 40), {}},
                                                     {QStringLiteral("shared from %1").arg(top), box(650, 700), {}}};
    };
    detector->answer = [](const QImage& image) {
        // One code in the overlap (image rows 650 to 710), seen by both tiles and, a little
        // larger, by the whole-image pass.
        const bool whole = image.height() == 1400;
        const int top = whole ? 0 : topRow(image);
        const int from = whole ? 645 : 650;
        const int to = whole ? 712 : 710;
        const double height = image.height();
        return std::vector<platform::DetectedBarcode>{
            {"code", 1, {0.5, (height - (to - top)) / height, 0.1, (to - from) / height}}};
    };
    int additionalRuns = 0;
    Options options;
    options.detectsQR = true;
    options.includesWords = true;
    options.additionalRequests = {[&](const QImage& image) {
        EXPECT_EQ(image.height(), 1400);
        ++additionalRuns;
        return std::optional<TextRecognitionError>();
    }};
    const auto reading = read(rowCodedImage(400, 1400), QStringLiteral("en-US"), options);
    ASSERT_TRUE(reading.has_value());
    // Rows 650…700 are 50 rows from the first tile's bottom cut and 50 from the second's top
    // cut: equal margins keep the first copy.
    EXPECT_EQ(texts(reading->lines), (std::vector<QString>{"tile at 0", "tile at 600", "shared from 0"}));
    EXPECT_EQ(additionalRuns, 1);
    EXPECT_EQ(recognizer->requests().size(), 2u);
    for (const auto& request : recognizer->requests()) {
        EXPECT_EQ(request.imageSize, QSize(400, 800));
        EXPECT_TRUE(request.options.includesCharacterBoxes);
    }
    EXPECT_EQ(detector->requestedSizes().size(), 3u);
    ASSERT_EQ(reading->barcodes.size(), 1u);
    EXPECT_NEAR(reading->barcodes[0].bounds.height(), 67.0 / 1400, 1e-9);
}

TEST_F(TiledReadTest, AFailingTileOrCancellationEndsTheRead)
{
    recognizer->answer = [](const QImage& tile, const platform::TextRecognitionOptions&)
        -> std::expected<std::vector<platform::RecognizedText>, TextRecognitionError> {
        if (topRow(tile) > 0)
            return std::unexpected(TextRecognitionError{TextRecognitionError::Code::operationFailed, "broken"});
        return std::vector<platform::RecognizedText>{{"fine", {0, 0.5, 0.5, 0.1}, {}}};
    };
    const auto failed = read(rowCodedImage(400, 3000), QString());
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().description, QStringLiteral("broken"));

    Options options;
    options.cancellation.cancel();
    EXPECT_EQ(read(rowCodedImage(400, 3000), QString(), options).error().code, TextRecognitionError::Code::requestCancelled);
    EXPECT_EQ(read(rowCodedImage(400, 300), QString(), options).error().code, TextRecognitionError::Code::requestCancelled);

    options = {};
    options.additionalRequests = {[](const QImage&) {
        return std::optional<TextRecognitionError>(TextRecognitionError{TextRecognitionError::Code::operationFailed, "faces"});
    }};
    recognizer->answer = nullptr;
    EXPECT_EQ(read(rowCodedImage(400, 3000), QString(), options).error().description, QStringLiteral("faces"));
}

TEST(TiledTextRecognitionEndToEnd, ATallCaptureIsReadOnceInReadingOrder)
{
    // 520 x 1100 is tiled (800-row tiles at 0 and 300); many lines lie in the overlap.
    QStringList lines;
    for (int i = 1; i <= 26; ++i)
        lines.append(QStringLiteral("Entry %1 of the activity log").arg(i));
    const QImage image = zentrope::testing::renderedLines(lines, {520, 1100}, 15, 40);
    ASSERT_GE(tileRects(image.width(), image.height()).size(), 2u);
    Options options;
    options.includesWords = true;
    const auto reading = read(image, QStringLiteral("en-US"), options);
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(texts(reading->lines), std::vector<QString>(lines.begin(), lines.end()));
    for (const auto& l : reading->lines) {
        ASSERT_EQ(l.words.size(), 6u) << l.text.toStdString();
        EXPECT_EQ(l.words[1].range.lowerBound, 6);
        EXPECT_TRUE(l.bounds.insetBy(-0.01, -0.01).contains(l.words[5].bounds));
    }
}

TEST(TiledTextRecognitionEndToEnd, AScreenIsReadByEnginesAtOnceEachLineOnceInOrder)
{
    // 1280 x 720 of 14 px text goes to the engines in several bands at once.
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines.append(QStringLiteral("Row %1 of the process list, 42 MB resident").arg(i));
    const QImage image = zentrope::testing::renderedLines(lines, {1280, 720}, 14, 23);
    const auto reading = read(image, QStringLiteral("en-US"));
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(texts(reading->lines), std::vector<QString>(lines.begin(), lines.end()));
}
