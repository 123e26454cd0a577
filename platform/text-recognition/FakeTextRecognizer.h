#pragma once

#include "TextRecognizer.h"

#include <QMutex>
#include <QSize>

#include <functional>

namespace zentrope::platform {

// Answers every read from a function of the image and options, and remembers what it was
// asked, so tests drive the readers without a recognition engine.
class FakeTextRecognizer final : public TextRecognizer {
public:
    using Answer = std::function<std::expected<std::vector<RecognizedText>, TextRecognitionError>(
        const QImage&, const TextRecognitionOptions&)>;

    struct Request {
        QSize imageSize;
        TextRecognitionOptions options;
    };

    Answer answer;

    std::expected<std::vector<RecognizedText>, TextRecognitionError>
    recognise(const QImage& image, const TextRecognitionOptions& options, const CancellationFlag& cancellation) override;

    std::vector<Request> requests() const;

private:
    mutable QMutex mutex_;
    std::vector<Request> requests_;
};

} // namespace zentrope::platform
