#pragma once

// What Translate Capture asks of a translator: translate a list of texts from one language to
// another while reporting stages, and stop on request.

#include "LanguageTag.h"
#include "TranslateStage.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <functional>

namespace zentrope {

struct TextTranslationError {
    enum class Kind {
        // cancel() stopped the translation, or a newer one replaced it.
        cancelled,
        unsupportedLanguagePairing,
        unsupportedSourceLanguage,
        unsupportedTargetLanguage,
        unableToIdentifyLanguage,
        nothingToTranslate,
        // Anything else; localizedDescription says what.
        other,
    };
    Kind kind = Kind::other;
    QString localizedDescription;

    static TextTranslationError cancellation() { return {Kind::cancelled, {}}; }
    // The error's name in trail outcomes ("unsupportedLanguagePairing"; the description for
    // other errors).
    QString description() const;

    friend bool operator==(const TextTranslationError&, const TextTranslationError&) = default;
};

class TextTranslating {
public:
    using StageCallback = std::function<void(TranslateStage, const QString&)>;
    using Result = std::expected<QStringList, TextTranslationError>;

    virtual ~TextTranslating() = default;

    // Main thread. Answers one translated text per given text, in order, through the completion
    // (called exactly once, on the main thread); the stage callback may run any number of times
    // before that.
    virtual void translate(const QStringList& texts, const platform::LanguageTag& source,
                           const platform::LanguageTag& target, StageCallback onStage,
                           std::function<void(Result)> completion) = 0;
    // Main thread. The pending translation then completes with a cancellation.
    virtual void cancel() = 0;
    // Main thread. The languages installed pairs translate from into the target (identifiers
    // such as "es"); the completion runs on the main thread, with an empty list when the
    // translator cannot tell.
    virtual void sourceLanguages(const platform::LanguageTag& target, std::function<void(QStringList)> completion);
};

} // namespace zentrope
