#pragma once

#include "CancellationFlag.h"
#include "EditorTextLine.h"
#include "ExtractedCode.h"
#include "ImageRef.h"
#include "TextRecognitionError.h"

#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QImage;

namespace zentrope {

// Reads source code from an image within a time limit: recognition without language
// correction first (code is not prose), with it when that finds nothing.
namespace CodeReader {

// The time limit of one reading, in seconds.
inline constexpr double timeout = 30;

// The reading ran past its time limit; it has been stopped.
struct TimedOut {
    friend bool operator==(const TimedOut&, const TimedOut&) = default;
};

using Error = std::variant<platform::TextRecognitionError, TimedOut>;
// Success without code means the image held no code.
using Result = std::expected<std::optional<ExtractedCode>, Error>;

using Reading = std::function<std::expected<std::optional<ExtractedCode>, platform::TextRecognitionError>(
    const platform::CancellationFlag&)>;
using Recognise =
    std::function<std::expected<std::vector<EditorTextLine>, platform::TextRecognitionError>(bool usesLanguageCorrection)>;

// The text to show for a failure: "Reading took too long." for the time-out.
QString localizedDescription(const Error& error);

// Reads the image with the time limit.
void read(ImageRef image, const QString& language, std::function<void(Result)> completion);
// Runs the reading on a global queue and calls the completion once on the main queue, with
// the reading's outcome or, when the limit passes first, TimedOut. A reading that loses the
// race is cancelled through the flag it was given, and its outcome is dropped.
void read(double timeout, Reading reading, std::function<void(Result)> completion);

// The reading on the calling thread; the recognition error of the second attempt is passed on.
std::expected<std::optional<ExtractedCode>, platform::TextRecognitionError>
readSynchronously(const QImage& image, const QString& language, const platform::CancellationFlag& cancellation = {});
// The two-attempt rule around a recognition.
std::expected<std::optional<ExtractedCode>, platform::TextRecognitionError> readSynchronously(const Recognise& recognise);

} // namespace CodeReader

} // namespace zentrope
