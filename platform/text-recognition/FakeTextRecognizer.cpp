/*
 * Logs the request under the mutex, cancelled or not, then returns a cancellation error, an empty
 * result or what the answer function gives, in that order of precedence.
 */
#include "FakeTextRecognizer.h"

#include <QImage>

namespace zentrope::platform {

std::expected<std::vector<RecognizedText>, TextRecognitionError>
FakeTextRecognizer::recognise(const QImage& image, const TextRecognitionOptions& options, const CancellationFlag& cancellation)
{
    {
        QMutexLocker lock(&mutex_);
        requests_.push_back({image.size(), options});
    }
    if (cancellation.isCancelled())
        return std::unexpected(TextRecognitionError{TextRecognitionError::Code::requestCancelled, QStringLiteral("Cancelled")});
    if (!answer)
        return std::vector<RecognizedText>{};
    // The mutex is already released here, so the function may call requests() without deadlock.
    return answer(image, options);
}

std::vector<FakeTextRecognizer::Request> FakeTextRecognizer::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

} // namespace zentrope::platform
