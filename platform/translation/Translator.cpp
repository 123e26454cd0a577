/*
 * Keeps the one process-wide translator and builds an ApertiumTranslator when shared() finds none
 * set. Passing null to setShared() therefore makes the next shared() call build a fresh default.
 */
#include "Translator.h"

#include "ApertiumTranslator.h"

namespace zentrope::platform {

namespace {

// Main thread only, like every call of the service.
std::shared_ptr<Translator>& sharedTranslator()
{
    static std::shared_ptr<Translator> translator;
    return translator;
}

} // namespace

std::shared_ptr<Translator> Translator::shared()
{
    auto& translator = sharedTranslator();
    if (!translator) translator = std::make_shared<ApertiumTranslator>();
    return translator;
}

void Translator::sourceLanguages(const QString&, std::function<void(QStringList)> completion)
{
    completion({});
}

void Translator::setShared(std::shared_ptr<Translator> translator)
{
    sharedTranslator() = std::move(translator);
}

} // namespace zentrope::platform
