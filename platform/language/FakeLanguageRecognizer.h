#pragma once

#include "LanguageRecognizer.h"

#include <QHash>

namespace zentrope::platform {

// Answers from a table of texts; any other text has no language.
class FakeLanguageRecognizer final : public LanguageRecognizer {
public:
    QHash<QString, LanguageHypothesis> answers;
    // Answers when told the likely languages; texts not listed answer as without them.
    QHash<QString, LanguageHypothesis> hintedAnswers;

    std::optional<LanguageHypothesis> dominantLanguage(const QString& text) const override
    {
        const auto found = answers.constFind(text);
        if (found == answers.constEnd()) return std::nullopt;
        return *found;
    }

    std::optional<LanguageHypothesis> dominantLanguage(const QString& text, const QStringList& likely) const override
    {
        const auto found = hintedAnswers.constFind(text);
        if (likely.isEmpty() || found == hintedAnswers.constEnd()) return dominantLanguage(text);
        return *found;
    }
};

} // namespace zentrope::platform
