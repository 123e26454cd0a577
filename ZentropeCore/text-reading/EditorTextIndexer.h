#pragma once

#include "CancellationFlag.h"
#include "EditorTextIndex.h"
#include "ImageRef.h"
#include "TextRecognitionError.h"
#include "TiledTextReading.h"

#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

class QImage;

namespace zentrope {

namespace platform {
class SerialQueue;
}

// Builds the text index of an image: reads it with word boxes through the one recognition
// path and turns the normalised result into clean pixel geometry. Owns the serial queue on
// which every editor-side reading runs, one at a time (the index, link reading, warm-up).
namespace EditorTextIndexer {

// "com.zentrope.editor-text-read", created on first use and kept for the whole run.
platform::SerialQueue& readQueue();

// Reads on the read queue and calls the completion once on the main queue, with the index
// or with none when recognition failed.
void index(ImageRef image, const QString& language, std::function<void(std::optional<EditorTextIndex>)> completion);

// The same reading on the calling thread; the recognition error is passed on. Setting the
// flag stops the reading.
std::expected<EditorTextIndex, platform::TextRecognitionError>
indexSynchronously(const QImage& image, const QString& language, bool usesLanguageCorrection = true,
                   const platform::CancellationFlag& cancellation = {});

// The index of a reading of an image of that pixel size. Pure.
EditorTextIndex index(const TiledTextReading& reading, Size imageSize);

// Joins consecutive words that recognition reported with one and the same box (a word split
// at punctuation) and widens each joined word to whole white-space-delimited tokens.
std::vector<EditorTextLine::Word> mergingSharedBoxes(const std::vector<EditorTextLine::Word>& words,
                                                     const QString& text);

// The words, or none at all when one short word claims nearly the whole line: such boxes
// are not to be trusted, and the line then measures from its own box.
std::vector<EditorTextLine::Word> plausibleWords(const std::vector<EditorTextLine::Word>& words,
                                                 const Rect& lineBounds, qsizetype characterCount);

} // namespace EditorTextIndexer

} // namespace zentrope
