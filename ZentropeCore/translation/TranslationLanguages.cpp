/*
 * Passes the completion straight on to the shared platform translator, keeping no state here.
 */
#include "TranslationLanguages.h"

#include "Translator.h"

namespace zentrope::TranslationLanguages {

void supported(std::function<void(QStringList)> completion)
{
    platform::Translator::shared()->supportedLanguages(std::move(completion));
}

} // namespace zentrope::TranslationLanguages
