#pragma once

// The translator of Translate Capture over the platform's offline translator. Each call is one
// run: it reports choosing models (twice, the second time naming the engine), starting session
// and translating N blocks, sends all texts in one batch and maps the answers back to the texts
// by their identifiers; a text without an answer translates to the empty string. A newer call
// or cancel() ends a pending run with a cancellation, and a generation counter stops a run that
// was cancelled while its engine was being chosen. Main thread only.

#include "TextTranslating.h"
#include "Translator.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace zentrope {

class TranslationSessionHost final : public TextTranslating {
public:
    // The parent is the editor's root view, the window the translation belongs to; the offline
    // engine needs no view of its own in it. Without a translator, the platform's shared one.
    explicit TranslationSessionHost(QWidget* parent, std::shared_ptr<platform::Translator> translator = nullptr);
    ~TranslationSessionHost() override;

    void translate(const QStringList& texts, const platform::LanguageTag& source, const platform::LanguageTag& target,
                   StageCallback onStage, std::function<void(Result)> completion) override;
    void cancel() override;
    void sourceLanguages(const platform::LanguageTag& target, std::function<void(QStringList)> completion) override;

    QWidget* parent() const { return parent_; }

    // Response i of the batch answers the text whose index it names; duplicates replace earlier
    // answers; unnamed, unparsable or out-of-range identifiers are ignored.
    static QStringList mapped(const std::vector<platform::TranslationResponse>& responses, qsizetype count);
    static TextTranslationError error(const platform::TranslatorError& error);

private:
    struct Run;
    void start(const QStringList& texts, const platform::LanguageTag& source, const platform::LanguageTag& target,
               StageCallback onStage, std::function<void(Result)> completion);
    void end(const std::shared_ptr<Run>& run, Result result);

    QPointer<QWidget> parent_;
    std::shared_ptr<platform::Translator> translator_;
    std::shared_ptr<Run> current_;
    std::int64_t generation_ = 0;
    // Guards the main-queue turns that outlive the host.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zentrope
