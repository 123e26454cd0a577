#include "RecognitionLanguages.h"

#include "TextRecognitionModule.h"

#include <unicode/locid.h>

#include <QHash>

#include <string>

namespace zentrope::platform::RecognitionLanguages {

namespace {

// The tags used for the languages the interface speaks and the other widely used ones; the rest
// are canonicalised by ICU.
const QHash<QString, QString>& knownTags()
{
    static const QHash<QString, QString> tags{
        {"eng", "en-US"}, {"deu", "de-DE"}, {"tur", "tr-TR"}, {"fra", "fr-FR"}, {"spa", "es-ES"},
        {"por", "pt-BR"}, {"pol", "pl-PL"}, {"ita", "it-IT"}, {"nld", "nl-NL"}, {"rus", "ru-RU"},
        {"ukr", "uk-UA"}, {"chi_sim", "zh-Hans"}, {"chi_tra", "zh-Hant"}, {"jpn", "ja-JP"},
        {"kor", "ko-KR"}, {"tha", "th-TH"}, {"vie", "vi-VN"}, {"ara", "ar-SA"},
    };
    return tags;
}

QString canonicalLanguage(const QString& code)
{
    const icu::Locale locale = icu::Locale::createCanonical(code.toLatin1().constData());
    UErrorCode status = U_ZERO_ERROR;
    const std::string tag = locale.toLanguageTag<std::string>(status);
    if (U_FAILURE(status) || tag.empty() || tag == "und") return code;
    return QString::fromStdString(tag);
}

} // namespace

std::optional<QString> tag(const QString& dataName)
{
    if (const auto known = knownTags().constFind(dataName); known != knownTags().constEnd()) return *known;
    if (dataName == QLatin1String("osd") || dataName == QLatin1String("equ") || dataName.contains(QLatin1Char('/'))
        || dataName.endsWith(QLatin1String("_vert")) || dataName.isEmpty())
        return std::nullopt;
    // "aze_cyrl" names Azerbaijani in Cyrillic script.
    const QStringList parts = dataName.split(QLatin1Char('_'));
    QString result = canonicalLanguage(parts.constFirst());
    if (parts.size() == 2 && parts[1].size() == 4)
        result += QLatin1Char('-') + parts[1].left(1).toUpper() + parts[1].mid(1).toLower();
    return result;
}

QStringList installedDataNames()
{
    // The module has said why it is missing; no language can be read then.
    const auto module = TextRecognitionModule::load();
    return module ? (*module)->installedDataNames() : QStringList();
}

QStringList supported()
{
    QStringList tags;
    for (const QString& name : installedDataNames()) {
        if (const auto languageTag = tag(name); languageTag && !tags.contains(*languageTag)) tags.append(*languageTag);
    }
    return tags;
}

} // namespace zentrope::platform::RecognitionLanguages
