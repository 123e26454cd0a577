#pragma once

// Reads lines of text from an image. Boxes are normalised to the image handed in (0…1, origin
// at the bottom left). The Linux implementation runs Tesseract's LSTM engine; tests use
// FakeTextRecognizer.

#include "CancellationFlag.h"
#include "Geometry.h"
#include "TextRecognitionError.h"
#include "Utf16Range.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QImage;

namespace zentrope::platform {

struct TextRecognitionOptions {
    // One BCP-47 tag ("en-US", "de-DE"), or several joined by "+" to read text that may be in
    // any of them ("es+fr"); empty leaves the recogniser's default language.
    QString language;
    bool usesLanguageCorrection = true;
    // Fills RecognizedText::characterBoxes.
    bool includesCharacterBoxes = false;
    // Runs work(0) … work(count - 1) and returns when all have run, as many at once as it can
    // (the application's thread pool). A read goes through an image in blocks of text cut
    // between lines and columns; given this, it reads them in parallel, each with an engine of
    // its own. Empty reads them one after another on the calling thread. The lines are the
    // same either way.
    std::function<void(int count, const std::function<void(int)>& work)> performAtOnce = {};
    // Reads only the words with a dot inside them (web and e-mail addresses, file names), found
    // in the pixels before anything is read; the rest of their lines and the other lines are
    // left out. What a search for links needs, at a fraction of the cost of reading every line.
    bool readsDottedWordsOnly = false;
};

// One recognised line: the top candidate's text and where its characters lie.
struct RecognizedText {
    // The box of a run of characters of `text`.
    struct CharacterBox {
        Utf16Range range;
        Rect bounds;
        friend bool operator==(const CharacterBox&, const CharacterBox&) = default;
    };

    QString text;
    Rect boundingBox;
    // Character runs with their boxes, in text order, not overlapping (when asked for).
    std::vector<CharacterBox> characterBoxes;

    // The union of the boxes of the runs that share characters with `range`; none when no run
    // does, or for an empty range.
    std::optional<Rect> characterBounds(Utf16Range range) const;

    friend bool operator==(const RecognizedText&, const RecognizedText&) = default;
};

class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    // Reads the image on the calling thread. Several reads may run at once on different
    // threads. A cancelled read ends with Code::requestCancelled.
    virtual std::expected<std::vector<RecognizedText>, TextRecognitionError>
    recognise(const QImage& image, const TextRecognitionOptions& options, const CancellationFlag& cancellation) = 0;

    // The recogniser the readers use: Tesseract unless another was set.
    static std::shared_ptr<TextRecognizer> shared();
    static void setShared(std::shared_ptr<TextRecognizer> recognizer);
};

} // namespace zentrope::platform
