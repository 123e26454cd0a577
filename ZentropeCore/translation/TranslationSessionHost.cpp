/*
 * Runs a batch of texts through the platform translator in two steps. translate() ends the
 * previous run, remembers the generation and queues start(), which creates the Run and hands the
 * requests to the engine; the answer comes back through mapped() or error() into end(). current_
 * owns the started run while the engine's callbacks hold it weakly, so a late answer to an ended
 * run is dropped.
 */
#include "TranslationSessionHost.h"

#include "Dispatch.h"

namespace zentrope {

// Holds the completion of a started run; end() empties it, which marks the run as finished.
struct TranslationSessionHost::Run {
    std::function<void(Result)> completion;
};

TranslationSessionHost::TranslationSessionHost(QWidget* parent, std::shared_ptr<platform::Translator> translator)
    : parent_(parent), translator_(translator ? std::move(translator) : platform::Translator::shared())
{
}

TranslationSessionHost::~TranslationSessionHost()
{
    *alive_ = false;
    // A run still waiting for its turn has no current_; its queued turn finds the host expired and
    // stops.
    if (current_) translator_->cancel();
}

void TranslationSessionHost::translate(const QStringList& texts, const platform::LanguageTag& source,
                                       const platform::LanguageTag& target, StageCallback onStage,
                                       std::function<void(Result)> completion)
{
    cancel();
    // Read after cancel(), which raises the counter; read before it, the new run would look
    // cancelled itself.
    const std::int64_t generation = generation_;
    if (onStage) onStage(TranslateStage::choosingModels, {});
    // The engine is chosen on a later turn, as a system would answer; a cancel meanwhile wins.
    platform::mainAsync([this, alive = std::weak_ptr(alive_), texts, source, target, onStage = std::move(onStage),
                         completion = std::move(completion), generation]() mutable {
        if (alive.expired()) return;
        // A cancel before the engine starts is answered here, on the queued turn, because cancel()
        // finds no current_ to end.
        if (generation != generation_) {
            completion(std::unexpected(TextTranslationError::cancellation()));
            return;
        }
        start(texts, source, target, std::move(onStage), std::move(completion));
    });
}

void TranslationSessionHost::start(const QStringList& texts, const platform::LanguageTag& source,
                                   const platform::LanguageTag& target, StageCallback onStage,
                                   std::function<void(Result)> completion)
{
    if (onStage) onStage(TranslateStage::choosingModels, translator_->engineLabel());
    auto run = std::make_shared<Run>();
    run->completion = std::move(completion);
    current_ = run;
    if (onStage) onStage(TranslateStage::startingSession, {});
    std::vector<platform::TranslationRequest> requests;
    // The index as text is the identifier by which mapped() puts an answer back in its place.
    for (qsizetype index = 0; index < texts.size(); ++index) requests.push_back({texts[index], QString::number(index)});
    const std::weak_ptr<Run> weakRun = run;
    const qsizetype count = texts.size();
    translator_->translate(
        source.identifier(), target.identifier(), std::move(requests),
        [weakRun, onStage, count] {
            // Silent once the run has ended, so no stage follows the final result.
            const auto run = weakRun.lock();
            if (run && run->completion && onStage)
                onStage(TranslateStage::translating, QString::number(count) + QStringLiteral(" blocks"));
        },
        [this, alive = std::weak_ptr(alive_), weakRun, count](platform::Translator::Result result) {
            const auto run = weakRun.lock();
            if (alive.expired() || !run) return;
            if (result)
                end(run, mapped(*result, count));
            else
                end(run, std::unexpected(error(result.error())));
        });
}

void TranslationSessionHost::end(const std::shared_ptr<Run>& run, Result result)
{
    // Taking the completion out before calling it makes a second end() return early, even one made
    // from inside the completion.
    auto completion = std::exchange(run->completion, nullptr);
    if (!completion) return;
    completion(std::move(result));
    // The completion may have replaced current_, so it is cleared only if it still names this run.
    if (current_ == run) current_.reset();
}

void TranslationSessionHost::cancel()
{
    ++generation_;
    const auto run = std::exchange(current_, nullptr);
    if (!run) return;
    // The caller is told first; an answer the engine gives while being cancelled then finds the
    // completion gone.
    end(run, std::unexpected(TextTranslationError::cancellation()));
    translator_->cancel();
}

void TranslationSessionHost::sourceLanguages(const platform::LanguageTag& target,
                                             std::function<void(QStringList)> completion)
{
    translator_->sourceLanguages(target.identifier(), std::move(completion));
}

QStringList TranslationSessionHost::mapped(const std::vector<platform::TranslationResponse>& responses, qsizetype count)
{
    QStringList texts(count);
    for (const auto& response : responses) {
        QString identifier = response.clientIdentifier;
        // One plus sign is accepted, so +1 means 1. For ++2 the remaining +2 would still parse as
        // a number, so a second sign is tested for below.
        if (identifier.startsWith(QLatin1Char('+'))) identifier.remove(0, 1);
        bool isNumber = false;
        const qlonglong index = identifier.toLongLong(&isNumber);
        if (isNumber && index >= 0 && index < count && !identifier.startsWith(QLatin1Char('+')))
            texts[qsizetype(index)] = response.targetText;
    }
    return texts;
}

TextTranslationError TranslationSessionHost::error(const platform::TranslatorError& error)
{
    switch (error.code) {
    case platform::TranslatorError::Code::cancelled: return TextTranslationError::cancellation();
    case platform::TranslatorError::Code::unsupportedLanguagePairing:
        return {TextTranslationError::Kind::unsupportedLanguagePairing, {}};
    // Leaves the switch to become other, which keeps the engine's detail text.
    case platform::TranslatorError::Code::engineFailed: break;
    }
    return {TextTranslationError::Kind::other, error.detail};
}

} // namespace zentrope
