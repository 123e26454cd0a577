/*
 * Turns the text into UTF-8, lets CLD2 summarise it, and reports the top language with its share
 * of the text as the confidence. The call without hints passes an empty list to the other, so both
 * take one path. Empty text and an unknown language give no hypothesis.
 */
#include "Cld2LanguageRecognizer.h"

// The CLD2 header uses FILE without including its declaration.
#include <cstdio>

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

namespace zentrope::platform {

std::optional<LanguageHypothesis> Cld2LanguageRecognizer::dominantLanguage(const QString& text) const
{
    return dominantLanguage(text, {});
}

std::optional<LanguageHypothesis> Cld2LanguageRecognizer::dominantLanguage(const QString& text,
                                                                           const QStringList& likely) const
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty()) return std::nullopt;
    QStringList codes;
    // Only the primary subtag goes into the hint: "pt-BR" becomes "pt".
    for (const QString& language : likely) codes.append(language.section(QLatin1Char('-'), 0, 0).toLower());
    const QByteArray contentLanguages = codes.join(QLatin1Char(',')).toLatin1();
    // The hints hold a raw pointer into contentLanguages, which must therefore outlive the
    // detection call.
    CLD2::CLDHints hints{contentLanguages.isEmpty() ? nullptr : contentLanguages.constData(), nullptr,
                         CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
    CLD2::Language languages[3];
    int percents[3] = {0, 0, 0};
    double scores[3] = {0, 0, 0};
    int textBytes = 0;
    bool isReliable = false;
    // QString::toUtf8 never produces invalid UTF-8, which this call requires.
    const CLD2::Language top = CLD2::ExtDetectLanguageSummary(
        utf8.constData(), int(utf8.size()), true, &hints, CLD2::kCLDFlagBestEffort, languages, percents, scores,
        nullptr, &textBytes, &isReliable);
    const char* code = CLD2::LanguageCode(top);
    if (top == CLD2::UNKNOWN_LANGUAGE || !code || qstrcmp(code, "un") == 0) return std::nullopt;
    // The percentage belongs to languages[0]; if the top language is another, the confidence is 0.
    // 97 percent becomes 0.97.
    const double percent = languages[0] == top ? percents[0] : 0;
    return LanguageHypothesis{QString::fromLatin1(code), percent / 100.0};
}

} // namespace zentrope::platform
