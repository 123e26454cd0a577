#pragma once

#include <QString>

namespace zentrope::platform {

// Why a read failed. The codes keep the numbers of the recognition errors the readers were
// designed around (13: the image could not be read or cropped).
struct TextRecognitionError {
    enum class Code {
        requestCancelled = 1,
        operationFailed = 3,
        invalidImage = 13,
        unsupportedLanguage = 14,
    };

    Code code = Code::operationFailed;
    // A short English description for logs and error texts; never holds recognised text.
    QString description;

    friend bool operator==(const TextRecognitionError&, const TextRecognitionError&) = default;
};

} // namespace zentrope::platform
