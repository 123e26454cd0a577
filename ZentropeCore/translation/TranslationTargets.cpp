/*
 * Builds the list of languages a translation can go into and picks the one to select. options()
 * reduces each tag to its minimal identifier, drops repeats, names the rest and sorts them;
 * selection() walks a chain of fallbacks over such a list and leaves the user's own language to
 * preferredSelection(). Nothing is kept between calls, so the caller passes the list from one to
 * the other.
 */
#include "TranslationTargets.h"

#include "LanguageTag.h"
#include "LocalizedCompare.h"

#include <QLocale>

#include <algorithm>

namespace zentrope::TranslationTargets {

namespace {

bool offers(const std::vector<Option>& options, const QString& identifier)
{
    return std::any_of(options.begin(), options.end(), [&](const Option& option) { return option.identifier == identifier; });
}

// With options es and pt-PT, a preferred pt-BR finds neither its minimal identifier nor its code
// pt on offer, so the search by code settles on pt-PT.
std::optional<QString> preferredSelection(const QString& preferred, const std::vector<Option>& options)
{
    const platform::LanguageTag language(preferred);
    if (const QString minimal = language.minimalIdentifier(); offers(options, minimal)) return minimal;
    const auto code = language.languageCode();
    // Without this return, an option whose tag has no code would match below, since two empty
    // optionals compare equal.
    if (!code) return std::nullopt;
    if (offers(options, *code)) return *code;
    const auto sameCode = std::find_if(options.begin(), options.end(), [&](const Option& option) {
        return platform::LanguageTag(option.identifier).languageCode() == code;
    });
    if (sameCode != options.end()) return sameCode->identifier;
    return std::nullopt;
}

} // namespace

std::vector<Option> options(const QStringList& languages, const QString& locale)
{
    std::vector<Option> result;
    for (const QString& identifier : languages) {
        const platform::LanguageTag language(identifier);
        const QString minimal = language.minimalIdentifier();
        if (offers(result, minimal)) continue;
        result.push_back({minimal, language.displayName(locale).value_or(minimal)});
    }
    std::stable_sort(result.begin(), result.end(), [&](const Option& a, const Option& b) {
        return platform::localizedStandardCompare(a.name, b.name, locale) < 0;
    });
    return result;
}

std::vector<Option> options(const QStringList& languages)
{
    return options(languages, platform::LanguageTag::currentLocale());
}

std::optional<QString> selection(const std::optional<QString>& stored, const QStringList& preferred,
                                 const std::vector<Option>& options)
{
    if (stored && offers(options, *stored)) return stored;
    // Later preferred languages are not tried: when the first gives nothing, the choice falls to
    // English or the first option.
    if (!preferred.isEmpty())
        if (auto chosen = preferredSelection(preferred.constFirst(), options)) return chosen;
    // front() below needs at least one option.
    if (options.empty()) return std::nullopt;
    if (offers(options, QStringLiteral("en"))) return QStringLiteral("en");
    return options.front().identifier;
}

QStringList preferredLanguages()
{
    return QLocale::system().uiLanguages();
}

} // namespace zentrope::TranslationTargets
