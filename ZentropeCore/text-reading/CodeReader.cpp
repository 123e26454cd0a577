/*
 * Turns an image into source lines by running text recognition and handing its lines to the
 * extractor, with a time limit around the whole. The image overload wraps the synchronous reading
 * in a closure, and the general overload races that closure on a global queue against a timer on
 * the main queue. Both ends share one state object, and whichever reaches the main queue first
 * delivers the result.
 */
#include "CodeReader.h"

#include "CodeExtractor.h"
#include "Dispatch.h"
#include "EditorTextIndexer.h"
#include "ZentropeLocalisation.h"

#include <QImage>

#include <memory>

namespace zentrope::CodeReader {

QString localizedDescription(const Error& error) {
    if (std::holds_alternative<TimedOut>(error)) return L(QStringLiteral("Reading took too long."));
    return std::get<platform::TextRecognitionError>(error).description;
}

void read(ImageRef image, const QString& language, std::function<void(Result)> completion) {
    read(
        timeout,
        [image = std::move(image), language](const platform::CancellationFlag& cancellation)
            -> std::expected<std::optional<ExtractedCode>, platform::TextRecognitionError> {
            // A missing image counts as success without code, not as an error.
            if (!image) return std::nullopt;
            return readSynchronously(*image, language, cancellation);
        },
        std::move(completion));
}

void read(double timeout, Reading reading, std::function<void(Result)> completion) {
    // Touched only on the main queue, so exactly one of the two ends calls the completion.
    struct Race {
        // Set by the end that wins; the other end sees it and returns without calling the
        // completion.
        bool finished = false;
        std::function<void(Result)> completion;
        platform::CancellationFlag cancellation;
    };
    // Shared because the timer and the reading each hold it and either may finish last. After a
    // quick reading, the timer's closure still keeps the completion and its captures alive until
    // the limit passes.
    auto race = std::make_shared<Race>(Race{false, std::move(completion), {}});
    platform::mainAfter(timeout, [race] {
        if (race->finished) return;
        race->finished = true;
        // Cancelling does not interrupt the reading by itself; the reading has to look at the
        // flag.
        race->cancellation.cancel();
        race->completion(Result(std::unexpect, std::in_place_type<TimedOut>));
    });
    // The flag is copied out here, on the calling thread, so the worker never touches the shared
    // state. The copy still sees a later cancel.
    platform::globalAsync(
        [race, cancellation = race->cancellation, reading = std::move(reading)] {
            auto outcome = reading(cancellation);
            // An empty optional stays a success; a recognition error is wrapped in the wider error
            // type, which also knows the time-out.
            Result result = outcome ? Result(std::move(*outcome)) : Result(std::unexpected(Error(outcome.error())));
            platform::mainAsync([race, result = std::move(result)]() mutable {
                if (race->finished) return;
                race->finished = true;
                race->completion(std::move(result));
            });
        },
        platform::QualityOfService::userInitiated);
}

std::expected<std::optional<ExtractedCode>, platform::TextRecognitionError>
readSynchronously(const QImage& image, const QString& language, const platform::CancellationFlag& cancellation) {
    return readSynchronously([&](bool usesLanguageCorrection)
                                 -> std::expected<std::vector<EditorTextLine>, platform::TextRecognitionError> {
        auto index = EditorTextIndexer::indexSynchronously(image, language, usesLanguageCorrection, cancellation);
        if (!index) return std::unexpected(index.error());
        // Copies the lines out, since the index ends with this call.
        return index->lines();
    });
}

std::expected<std::optional<ExtractedCode>, platform::TextRecognitionError> readSynchronously(const Recognise& recognise) {
    // A failed first attempt is treated like an empty one: its error is dropped and the second
    // attempt decides.
    if (auto lines = recognise(false)) {
        if (auto code = CodeExtractor::code(*lines)) return code;
    }
    auto lines = recognise(true);
    if (!lines) return std::unexpected(lines.error());
    return CodeExtractor::code(*lines);
}

} // namespace zentrope::CodeReader
