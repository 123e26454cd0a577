#pragma once

#include "LanguageRecognizer.h"

#include <QHash>

namespace zentrope::platform {

// Answers from a table of texts; any other text has no language.
class FakeLanguageRecognizer final : public LanguageRecognizer {
public:
    QHash<QString, LanguageHypothesis> answers;

    std::optional<LanguageHypothesis> dominantLanguage(const QString& text) const override
    {
        const auto found = answers.constFind(text);
        if (found == answers.constEnd()) return std::nullopt;
        return *found;
    }
};

} // namespace zentrope::platform
