/*
 * Canonicalises language identifiers through ICU and derives a shortest form, a language code and
 * a display name from them. The constructor stores one string, and the other methods parse it
 * again on each call. Where ICU fails, the identifier methods return the stored text, while the
 * code and the name are none.
 */
#include "LanguageTag.h"

#include "IcuText.h"

#include <QLocale>

#include <unicode/locid.h>

#include <string>

namespace zentrope::platform {

namespace {

// A failed parse is turned into a bogus locale, so callers have one condition to test.
icu::Locale icuLocale(const QString& identifier)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(identifier.toStdString(), status);
    if (U_FAILURE(status)) locale.setToBogus();
    return locale;
}

// ICU writes the root locale as "und". That counts as no tag here, so an empty identifier stays
// empty instead of turning into "und".
std::optional<QString> languageTagOf(const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::string tag = locale.toLanguageTag<std::string>(status);
    if (U_FAILURE(status) || tag.empty() || tag == "und") return std::nullopt;
    return QString::fromStdString(tag);
}

} // namespace

LanguageTag::LanguageTag(const QString& identifier)
{
    // Underscores are accepted as separators, as the locale names of the desktop use them.
    QString text = identifier.trimmed();
    text.replace(QLatin1Char('_'), QLatin1Char('-'));
    const icu::Locale locale = icuLocale(text);
    // The fallback is the identifier exactly as given, without the trimming and the replaced
    // underscores.
    identifier_ = locale.isBogus() ? identifier : languageTagOf(locale).value_or(identifier);
}

QString LanguageTag::minimalIdentifier() const
{
    // ICU would fill in the likeliest language of all, English, for an undetermined one.
    if (!languageCode()) return identifier_;
    icu::Locale locale = icuLocale(identifier_);
    if (locale.isBogus()) return identifier_;
    UErrorCode status = U_ZERO_ERROR;
    locale.minimizeSubtags(status);
    if (U_FAILURE(status)) return identifier_;
    return languageTagOf(locale).value_or(identifier_);
}

std::optional<QString> LanguageTag::languageCode() const
{
    const icu::Locale locale = icuLocale(identifier_);
    if (locale.isBogus()) return std::nullopt;
    const QString code = QString::fromLatin1(locale.getLanguage());
    // The root locale has an empty language, so both spellings of undetermined end as none.
    if (code.isEmpty() || code == QLatin1String("und")) return std::nullopt;
    return code;
}

std::optional<QString> LanguageTag::displayName(const QString& locale) const
{
    const QString minimal = minimalIdentifier();
    const icu::Locale language = icuLocale(minimal);
    if (language.isBogus() || minimal.isEmpty()) return std::nullopt;
    // This constructor reads locale names with underscores such as "de_DE", so the name is passed
    // on without conversion to a tag.
    const icu::Locale display(locale.toStdString().c_str());
    icu::UnicodeString name;
    language.getDisplayName(display, name);
    const QString result = icutext::toQString(name);
    // ICU answers with the code itself when its data has no name.
    if (result.isEmpty() || result == minimal || result == minimal.section(QLatin1Char('-'), 0, 0))
        return std::nullopt;
    return result;
}

QString LanguageTag::currentLocale()
{
    return QLocale().name();
}

} // namespace zentrope::platform
