#pragma once

#include "LanguageRecognizer.h"

namespace zentrope::platform {

// CLD2 over the text's UTF-8, asked for a best-effort answer: without it, short texts such as
// "Hola mundo" (typical of a capture's blocks) come back unknown.
class Cld2LanguageRecognizer final : public LanguageRecognizer {
public:
    std::optional<LanguageHypothesis> dominantLanguage(const QString& text) const override;
    // The likely languages go to CLD2 as a content-language hint.
    std::optional<LanguageHypothesis> dominantLanguage(const QString& text, const QStringList& likely) const override;
};

} // namespace zentrope::platform
