#pragma once

// Names the language a text is written in. The Linux implementation asks CLD2, from the language
// module, which the first question loads; tests use FakeLanguageRecognizer.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zentrope::platform {

struct LanguageHypothesis {
    // The language's code as the recogniser names it ("es", "pt", "zh-Hant").
    QString code;
    // 0…1.
    double confidence = 0;
    friend bool operator==(const LanguageHypothesis&, const LanguageHypothesis&) = default;
};

class LanguageRecognizer {
public:
    virtual ~LanguageRecognizer() = default;

    // The most likely language of the text; none when the recogniser cannot name one. Safe
    // from any thread.
    virtual std::optional<LanguageHypothesis> dominantLanguage(const QString& text) const = 0;
    // The same, told that the text is likely in one of the languages ("es", "pt"); the answer
    // may still be another. Without a way to take the hint, dominantLanguage(text).
    virtual std::optional<LanguageHypothesis> dominantLanguage(const QString& text, const QStringList& likely) const;

    // CLD2 unless another was set.
    static std::shared_ptr<LanguageRecognizer> shared();
    static void setShared(std::shared_ptr<LanguageRecognizer> recognizer);
};

} // namespace zentrope::platform
