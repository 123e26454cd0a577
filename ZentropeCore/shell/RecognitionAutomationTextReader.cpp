/*
 * Runs one recognition per read and reduces its outcome to what the completion takes: the
 * transcript, or the error's localised description as the unexpected value.
 */
#include "RecognitionAutomationTextReader.h"

namespace zentrope {

void RecognitionAutomationTextReader::recognise(ImageRef image, const QString& language, Completion completion) const {
    RecognitionService().recognise(std::move(image), language,
                                   [completion = std::move(completion)](std::expected<RecognitionResult, RecognitionError> result) {
                                       // The text may be read only after this check, since an
                                       // expected holding an error has no value.
                                       if (!result) {
                                           completion(std::unexpected(result.error().localizedDescription()));
                                       } else {
                                           completion(result->text());
                                       }
                                   });
}

} // namespace zentrope
