/*
 * Gives each translation error a fixed, untranslated name for the trail, or its own description
 * when the kind is other.
 */
#include "TextTranslating.h"

namespace zentrope {

QString TextTranslationError::description() const
{
    // Without a default label, compilers can warn when a new kind has no name here.
    switch (kind) {
    case Kind::cancelled: return QStringLiteral("cancelled");
    case Kind::unsupportedLanguagePairing: return QStringLiteral("unsupportedLanguagePairing");
    case Kind::unsupportedSourceLanguage: return QStringLiteral("unsupportedSourceLanguage");
    case Kind::unsupportedTargetLanguage: return QStringLiteral("unsupportedTargetLanguage");
    case Kind::unableToIdentifyLanguage: return QStringLiteral("unableToIdentifyLanguage");
    case Kind::nothingToTranslate: return QStringLiteral("nothingToTranslate");
    case Kind::other: break;
    }
    // May be empty if the error carries no description.
    return localizedDescription;
}

} // namespace zentrope
