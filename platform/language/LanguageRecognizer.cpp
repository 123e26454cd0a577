#include "LanguageRecognizer.h"

#include "Cld2LanguageRecognizer.h"

#include <mutex>

namespace zentrope::platform {

namespace {

std::mutex sharedMutex;

std::shared_ptr<LanguageRecognizer>& sharedRecognizer()
{
    static std::shared_ptr<LanguageRecognizer> recognizer = std::make_shared<Cld2LanguageRecognizer>();
    return recognizer;
}

} // namespace

std::optional<LanguageHypothesis> LanguageRecognizer::dominantLanguage(const QString& text, const QStringList&) const
{
    return dominantLanguage(text);
}

std::shared_ptr<LanguageRecognizer> LanguageRecognizer::shared()
{
    const std::lock_guard lock(sharedMutex);
    return sharedRecognizer();
}

void LanguageRecognizer::setShared(std::shared_ptr<LanguageRecognizer> recognizer)
{
    const std::lock_guard lock(sharedMutex);
    sharedRecognizer() = recognizer ? std::move(recognizer) : std::make_shared<Cld2LanguageRecognizer>();
}

} // namespace zentrope::platform
