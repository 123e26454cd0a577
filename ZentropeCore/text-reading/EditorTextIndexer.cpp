/*
 * Runs tiled text recognition on an image and turns its normalised boxes into an index in pixels.
 * The asynchronous entry does this on a serial queue and reports on the main queue; the
 * synchronous one is its core and can be called directly with a cancellation flag. On the way,
 * blank lines and lines off the image are dropped, and word boxes are first merged and then tested
 * for plausibility, since searching and snapping rely on them.
 */
#include "EditorTextIndexer.h"

#include "CharacterProperties.h"
#include "Dispatch.h"
#include "Graphemes.h"
#include "ReadingScope.h"
#include "TiledTextRecognition.h"

#include <QImage>

namespace zentrope::EditorTextIndexer {

namespace {

// A normalised box (origin bottom left) in image pixels; the zero rectangle when nothing of
// it lies on the image.
Rect pixelBox(const Rect& normalised, Size imageSize) {
    const Rect clipped = normalised.standardized().intersected(Rect(0, 0, 1, 1));
    // Written as negated comparisons so that a NaN size also ends in the zero rectangle.
    if (clipped.isNull() || !(clipped.width() > 0) || !(clipped.height() > 0) || !(imageSize.width > 0) ||
        !(imageSize.height > 0)) {
        return Rect::zero();
    }
    // A box at (0.1, 0.5) of 0.2 by 0.1 on an image of 1000 by 500 becomes one at (100, 250) of
    // 200 by 50.
    return {clipped.minX() * imageSize.width, clipped.minY() * imageSize.height, clipped.width() * imageSize.width,
            clipped.height() * imageSize.height};
}

} // namespace

platform::SerialQueue& readQueue() {
    // Never destroyed: it lives as long as the process, and a queue torn down during static
    // destruction would wait on an event loop that no longer runs.
    static auto* queue = new platform::SerialQueue(QStringLiteral("com.zentrope.editor-text-read"));
    return *queue;
}

void index(ImageRef image, const QString& language, std::function<void(std::optional<EditorTextIndex>)> completion) {
    // The queue is serial, so a second request waits until the first has been read. The closure
    // takes over the image reference and the completion because it runs after this call has
    // returned.
    readQueue().async([image = std::move(image), language, completion = std::move(completion)]() mutable {
        // Stopped when the application ends reading on its way out.
        const platform::CancellationFlag cancellation;
        const ReadingScope scope(cancellation);
        std::optional<EditorTextIndex> result;
        // A missing image or a refused admission skips the reading, yet the completion is still
        // called, with no index.
        if (image && scope.isAdmitted()) {
            // The error is dropped here, so the caller sees a failed reading as no index. An image
            // without text is different: it gives an index without lines.
            if (auto indexed = indexSynchronously(*image, language, true, cancellation)) result = std::move(*indexed);
        }
        platform::mainAsync([completion = std::move(completion), result = std::move(result)]() mutable {
            completion(std::move(result));
        });
    });
}

std::expected<EditorTextIndex, platform::TextRecognitionError>
indexSynchronously(const QImage& image, const QString& language, bool usesLanguageCorrection,
                   const platform::CancellationFlag& cancellation) {
    const Size size{double(image.width()), double(image.height())};
    TiledTextRecognition::Options options;
    options.usesLanguageCorrection = usesLanguageCorrection;
    options.includesWords = true;
    options.cancellation = cancellation;
    auto reading = TiledTextRecognition::read(image, language, options);
    if (!reading) return std::unexpected(reading.error());
    return index(*reading, size);
}

EditorTextIndex index(const TiledTextReading& reading, Size imageSize) {
    std::vector<EditorTextLine> lines;
    for (const RecognisedTextLine& recognised : reading.lines) {
        if (platform::trimmedWhitespaceAndNewlines(recognised.text).isEmpty()) continue;
        const Rect bounds = pixelBox(recognised.bounds, imageSize);
        // A line without a visible box could be neither highlighted nor clicked, so it is left out
        // together with its words.
        if (bounds.isEmpty()) continue;
        std::vector<EditorTextLine::Word> words;
        for (const RecognisedTextLine::Word& word : recognised.words) {
            const Rect box = pixelBox(word.bounds, imageSize);
            if (!box.isEmpty()) words.push_back({word.range, box});
        }
        // Merging has to come first. If the three words of "foo bar baz" all carry the box of the
        // whole line, each has 3 of 11 characters at full width and the test would discard them
        // all. Merged, they are one word of 11 characters, which passes.
        words = plausibleWords(mergingSharedBoxes(words, recognised.text), bounds.standardized(),
                               platform::graphemeCount(recognised.text));
        lines.emplace_back(recognised.text, bounds.standardized(), std::move(words));
    }
    return EditorTextIndex(std::move(lines), imageSize);
}

std::vector<EditorTextLine::Word> mergingSharedBoxes(const std::vector<EditorTextLine::Word>& words,
                                                     const QString& text) {
    std::vector<EditorTextLine::Word> result;
    std::vector<size_t> merged;
    for (const EditorTextLine::Word& word : words) {
        // Only neighbours in the list are merged, and only when the later range starts at or after
        // the end of the earlier one; overlapping or backward ranges stay separate.
        if (!result.empty() && result.back().bounds == word.bounds &&
            word.range.lowerBound >= result.back().range.upperBound) {
            result.back().range.upperBound = word.range.upperBound;
            // Notes the index once, even when several pieces join the same word.
            if (merged.empty() || merged.back() != result.size() - 1) merged.push_back(result.size() - 1);
        } else {
            result.push_back(word);
        }
    }
    // Splitting the text into characters is needed only for merged words, so the usual case ends
    // here.
    if (merged.empty()) return result;

    const std::vector<QStringView> characters = platform::graphemes(text);
    const qsizetype count = qsizetype(characters.size());
    auto isSpace = [&](qsizetype i) { return platform::isWhitespace(characters[size_t(i)]); };
    for (const size_t i : merged) {
        // A merged range grows to the nearest white space on both sides, because the shared box
        // may cover characters that no piece claimed. In "foo(bar)" the pieces 0 to 3 and 4 to 7
        // merge to 0 to 7, and the closing bracket extends that to 8. The bounds checks keep
        // ranges that do not fit the text from reading outside it.
        CharacterRange& range = result[i].range;
        while (range.lowerBound > 0 && range.lowerBound <= count && !isSpace(range.lowerBound - 1)) --range.lowerBound;
        // Cut to the text length before growing, so a range that reached too far ends at the last
        // character.
        range.upperBound = std::min(range.upperBound, count);
        while (range.upperBound >= 0 && range.upperBound < count && !isSpace(range.upperBound)) ++range.upperBound;
    }
    return result;
}

std::vector<EditorTextLine::Word> plausibleWords(const std::vector<EditorTextLine::Word>& words,
                                                 const Rect& lineBounds, qsizetype characterCount) {
    const double lineWidth = lineBounds.standardized().width();
    for (const EditorTextLine::Word& word : words) {
        const double length = double(word.range.upperBound - word.range.lowerBound);
        // A word with a small share of the characters cannot fill almost the whole line. With 20
        // characters on 300 pixels, a word of fewer than 16 characters that is 285 pixels or wider
        // is refused. One such box casts doubt on the others, so the line keeps none of them, and
        // snapping then cuts the line's own box instead.
        if (length < 0.8 * double(characterCount) && word.bounds.standardized().width() >= 0.95 * lineWidth) {
            return {};
        }
    }
    return words;
}

} // namespace zentrope::EditorTextIndexer
