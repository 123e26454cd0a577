#pragma once

#include "Translator.h"

#include <QHash>

#include <optional>

namespace zentrope::platform {

// Holds each batch until the test answers it, and remembers what it was asked.
class FakeTranslator final : public Translator {
public:
    struct Batch {
        QString source;
        QString target;
        std::vector<TranslationRequest> requests;
    };

    QStringList languages;
    // What sourceLanguages() answers, by target; a target not listed has none.
    QHash<QString, QStringList> sources;
    QString label = QStringLiteral("single engine");

    void supportedLanguages(std::function<void(QStringList)> completion) override;
    void sourceLanguages(const QString& target, std::function<void(QStringList)> completion) override
    {
        completion(sources.value(target));
    }
    QString engineLabel() const override { return label; }
    void translate(const QString& source, const QString& target, std::vector<TranslationRequest> requests,
                   std::function<void()> onStarted, std::function<void(Result)> completion) override;
    void cancel() override;

    // The batch waiting for an answer, if any.
    const std::optional<Batch>& pending() const { return pending_; }
    const std::vector<Batch>& batches() const { return batches_; }
    int cancelCount() const { return cancelCount_; }

    // Reports the engine as running the pending batch.
    void start();
    // Answers the pending batch.
    void answer(Result result);
    // Answers each request with the text the function makes of it.
    void answerEach(const std::function<QString(const QString&)>& translate);

private:
    std::optional<Batch> pending_;
    std::vector<Batch> batches_;
    std::function<void()> onStarted_;
    std::function<void(Result)> completion_;
    int cancelCount_ = 0;
};

} // namespace zentrope::platform
