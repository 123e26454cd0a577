/*
 * Stands in for a translation engine by parking one batch and its two callbacks until it is
 * answered, cancelled or replaced. translate() stores the batch, start() fires the started
 * callback at most once, and answer() is the one exit through which a batch completes, whether
 * called directly, by answerEach() or by cancel().
 */
#include "FakeTranslator.h"

#include "Dispatch.h"

namespace zentrope::platform {

void FakeTranslator::supportedLanguages(std::function<void(QStringList)> completion)
{
    mainAsync([completion = std::move(completion), languages = languages] { completion(languages); });
}

void FakeTranslator::translate(const QString& source, const QString& target, std::vector<TranslationRequest> requests,
                               std::function<void()> onStarted, std::function<void(Result)> completion)
{
    // Replacing a batch counts as a cancel, so cancelCount() rises with each translate() call,
    // even when nothing was pending.
    cancel();
    pending_ = Batch{source, target, std::move(requests)};
    batches_.push_back(*pending_);
    onStarted_ = std::move(onStarted);
    completion_ = std::move(completion);
}

void FakeTranslator::cancel()
{
    ++cancelCount_;
    if (pending_) answer(std::unexpected(TranslatorError{TranslatorError::Code::cancelled, {}}));
}

void FakeTranslator::start()
{
    if (auto started = std::exchange(onStarted_, nullptr)) started();
}

void FakeTranslator::answer(Result result)
{
    // The batch is cleared before its completion runs, so a completion that calls translate()
    // again keeps the new batch.
    pending_.reset();
    onStarted_ = nullptr;
    if (auto completion = std::exchange(completion_, nullptr)) completion(std::move(result));
}

void FakeTranslator::answerEach(const std::function<QString(const QString&)>& translate)
{
    if (!pending_) return;
    std::vector<TranslationResponse> responses;
    for (const auto& request : pending_->requests) responses.push_back({request.clientIdentifier, translate(request.sourceText)});
    answer(std::move(responses));
}

} // namespace zentrope::platform
