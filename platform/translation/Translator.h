#pragma once

// Translates batches of texts offline from one language to another. The Linux implementation
// runs an installed Apertium language pair; tests use FakeTranslator. Languages are BCP-47
// identifiers ("en", "es", "pt-BR").

#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <vector>

namespace zentrope::platform {

struct TranslationRequest {
    QString sourceText;
    // Comes back unchanged in the response to this request.
    QString clientIdentifier;
};

struct TranslationResponse {
    QString clientIdentifier;
    QString targetText;
    friend bool operator==(const TranslationResponse&, const TranslationResponse&) = default;
};

struct TranslatorError {
    enum class Code {
        // cancel() ended the batch.
        cancelled,
        // No installed pair translates from the source into the target.
        unsupportedLanguagePairing,
        // The engine could not be started or stopped with an error; detail says how.
        engineFailed,
    };
    Code code = Code::engineFailed;
    QString detail;
    friend bool operator==(const TranslatorError&, const TranslatorError&) = default;
};

class Translator {
public:
    using Result = std::expected<std::vector<TranslationResponse>, TranslatorError>;

    virtual ~Translator() = default;

    // The languages texts can be translated into, without repeats, found off the main thread;
    // the completion runs on the main thread.
    virtual void supportedLanguages(std::function<void(QStringList)> completion) = 0;

    // The languages installed pairs translate from into the target, found off the main thread;
    // the completion runs on the main thread. Empty when the translator cannot tell.
    virtual void sourceLanguages(const QString& target, std::function<void(QStringList)> completion);

    // The name of the engine a batch runs on ("single engine").
    virtual QString engineLabel() const = 0;

    // Main thread. Translates the requests as one batch. `onStarted` runs once the engine is
    // running the batch; `completion` runs exactly once, on the main thread, with responses in
    // any order (possibly fewer than the requests) or the error. A new batch cancels the
    // previous one.
    virtual void translate(const QString& source, const QString& target, std::vector<TranslationRequest> requests,
                           std::function<void()> onStarted, std::function<void(Result)> completion) = 0;

    // Main thread. Stops the running batch, which then completes with Code::cancelled.
    virtual void cancel() = 0;

    // Apertium unless another was set.
    static std::shared_ptr<Translator> shared();
    static void setShared(std::shared_ptr<Translator> translator);
};

} // namespace zentrope::platform
