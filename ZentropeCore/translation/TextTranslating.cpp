/*
 * By default no sources are known, and the completion runs immediately.
 */
#include "TextTranslating.h"

namespace zentrope {

void TextTranslating::sourceLanguages(const platform::LanguageTag&, std::function<void(QStringList)> completion)
{
    completion({});
}

} // namespace zentrope
