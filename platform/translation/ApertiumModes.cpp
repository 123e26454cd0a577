/*
 * Turns the file names of a modes folder into source and target language tags and answers which
 * pair serves a translation. read() lists the folder and passes the names to modes(), which parses
 * each through mode() and language(), drops those that do not map, and sorts the rest. The other
 * lookups work on such a list alone, so its order decides ties in choose() and the order of the
 * language lists.
 */
#include "ApertiumModes.h"

#include <QDir>
#include <QHash>

#include <algorithm>

namespace zentrope::platform::ApertiumModes {

namespace {

// Reduces an identifier to its lower-case language part, so "en-US" and "EN" both compare as "en".
QString languageCode(const QString& identifier)
{
    return identifier.section(QLatin1Char('-'), 0, 0).toLower();
}

} // namespace

std::optional<QString> language(const QString& side)
{
    static const QHash<QString, QString> languages{
        {"eng", "en"}, {"en", "en"}, {"spa", "es"}, {"es", "es"},
        {"fra", "fr"}, {"fr", "fr"}, {"por", "pt"}, {"pt", "pt"},
    };
    static const QStringList regions{QStringLiteral("US"), QStringLiteral("BR")};
    const QString base = side.section(QLatin1Char('_'), 0, 0);
    const QString suffix = side.section(QLatin1Char('_'), 1);
    const auto found = languages.constFind(base);
    if (found == languages.constEnd()) return std::nullopt;
    // A trailing underscore also leaves an empty suffix, so the second test keeps "eng_" from
    // passing as plain "en"; it goes on to the region check and is refused there.
    if (suffix.isEmpty() && !side.contains(QLatin1Char('_'))) return *found;
    if (!regions.contains(suffix)) return std::nullopt;
    return *found + QLatin1Char('-') + suffix;
}

std::optional<ApertiumMode> mode(const QString& name)
{
    const QStringList sides = name.split(QLatin1Char('-'));
    // More than one hyphen means a variant: "eco-fr-es" splits into three parts and is refused.
    if (sides.size() != 2) return std::nullopt;
    const auto source = language(sides[0]);
    const auto target = language(sides[1]);
    if (!source || !target) return std::nullopt;
    return ApertiumMode{name, *source, *target};
}

std::vector<ApertiumMode> modes(const QStringList& fileNames)
{
    std::vector<ApertiumMode> result;
    for (const QString& fileName : fileNames) {
        if (!fileName.endsWith(QLatin1String(".mode"))) continue;
        if (auto found = mode(fileName.chopped(5))) result.push_back(*found);
    }
    // A fixed order makes the first match in choose() independent of the order in which the names
    // came in.
    std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return result;
}

std::vector<ApertiumMode> read(const QString& folder)
{
    return modes(QDir(folder).entryList({QStringLiteral("*.mode")}, QDir::Files | QDir::Readable));
}

QStringList targets(const std::vector<ApertiumMode>& modes)
{
    QStringList result;
    for (const auto& mode : modes)
        if (!result.contains(mode.target)) result.append(mode.target);
    return result;
}

std::optional<ApertiumMode> choose(const std::vector<ApertiumMode>& modes, const QString& source, const QString& target)
{
    // An exact match goes first, so that a request for "en-US" gets spa-eng_US although spa-eng
    // shares its language codes.
    const auto exact = std::find_if(modes.begin(), modes.end(), [&](const auto& mode) {
        return mode.source.compare(source, Qt::CaseInsensitive) == 0 && mode.target.compare(target, Qt::CaseInsensitive) == 0;
    });
    if (exact != modes.end()) return *exact;
    // A plain language is served by its bare pair before a regional one ("en" by spa-eng).
    std::vector<ApertiumMode> byCode;
    std::copy_if(modes.begin(), modes.end(), std::back_inserter(byCode), [&](const auto& mode) {
        return languageCode(mode.source) == languageCode(source) && languageCode(mode.target) == languageCode(target);
    });
    if (byCode.empty()) return std::nullopt;
    const auto plain = std::find_if(byCode.begin(), byCode.end(), [](const auto& mode) {
        return !mode.target.contains(QLatin1Char('-'));
    });
    // For "es" to "en-GB" both spa-eng and spa-eng_US match by code, and the bare target "en"
    // wins. With regional targets alone, the first in list order is taken.
    return plain != byCode.end() ? *plain : byCode.front();
}

QStringList sources(const std::vector<ApertiumMode>& modes, const QString& target)
{
    QStringList found;
    // Asking choose() instead of comparing targets keeps this list in step with what a translation
    // would find: "en-GB" still yields "es", through spa-eng.
    for (const auto& mode : modes)
        if (!found.contains(mode.source) && choose(modes, mode.source, target)) found.append(mode.source);
    return found;
}

} // namespace zentrope::platform::ApertiumModes
