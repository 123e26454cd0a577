#pragma once

#include "TextRecognizer.h"

#include <QStringList>

#include <expected>
#include <memory>

namespace zentrope::platform {

// What the text-recognition module (Tesseract) hands the program: loaded on the first read or
// the first question about the installed languages.
class TextRecognitionModule {
public:
    virtual std::shared_ptr<TextRecognizer> makeRecognizer() = 0;
    // The names of the installed Tesseract data ("eng", "chi_sim", …).
    virtual QStringList installedDataNames() = 0;

    // The module's one instance; the error says why it could not be loaded.
    static std::expected<TextRecognitionModule*, QString> load();

protected:
    ~TextRecognitionModule() = default;
};

} // namespace zentrope::platform
