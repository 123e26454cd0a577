#include "DataDetector.h"

#include "LinkDetector.h"
#include "PhoneNumberFinder.h"
#include "RegularExpression.h"

#include <QStringList>

#include <algorithm>

namespace zentrope::platform {

namespace {

using Type = DataDetectorMatch::Type;

bool overlapsAny(const std::vector<DataDetectorMatch>& found, Utf16Range range)
{
    return std::any_of(found.begin(), found.end(), [&](const DataDetectorMatch& match) {
        return match.range.location < range.end() && range.location < match.range.end();
    });
}

void appendPhoneNumbers(QStringView text, const QString& language, std::vector<DataDetectorMatch>& found)
{
    // Without the module the bare digit runs below are still found; the loader has said in the
    // log why libphonenumber is missing.
    static const auto finder = PhoneNumberFinder::load();
    if (finder)
        for (const Utf16Range& range : (*finder)->phoneNumbers(text, DataDetector::phoneRegion(language)))
            found.push_back({Type::phoneNumber, range});
    // Bare digit runs that libphonenumber does not read as numbers of the region ("Tel:
    // 12345678"): the scan's phone test decides on them.
    static const auto digitRun = RegularExpression::make(QStringLiteral("(?<![0-9])[0-9]{7,15}(?![0-9])"));
    if (!digitRun) return;
    for (const RegularExpression::Match& run : digitRun->matches(text))
        if (!overlapsAny(found, run.range())) found.push_back({Type::phoneNumber, run.range()});
}

// Street words of the seven interface languages, in the places each language puts them.
const std::vector<RegularExpression>& addressExpressions()
{
    static const std::vector<RegularExpression> expressions = [] {
        const QString number = QStringLiteral("\\d{1,5}[A-Za-z]?");
        const QStringList patterns = {
            // English: "1600 Amphitheatre Parkway", "221B Baker Street".
            QStringLiteral("(?i)\\b%1\\s+(?:\\p{L}[\\p{L}.'-]*\\s+){1,4}(?:street|st|avenue|ave|road|rd|boulevard|blvd|"
                           "lane|ln|drive|dr|court|ct|way|place|pl|parkway|pkwy|terrace|square|sq)\\b\\.?")
                .arg(number),
            // German: "Hauptstraße 5", "Am Markt-Platz 12a".
            QStringLiteral("(?i)\\b\\p{L}[\\p{L}-]*(?:straße|strasse|str\\.|weg|platz|allee|gasse|ring|damm)\\s+%1\\b")
                .arg(number),
            // French: "12 rue de la Paix", "3 bis avenue Foch".
            QStringLiteral("(?i)\\b%1(?:\\s+(?:bis|ter))?,?\\s+(?:rue|avenue|av\\.|boulevard|bd|place|chemin|allée|"
                           "impasse|quai|route)\\s+\\p{L}[\\p{L}' -]{2,40}")
                .arg(number),
            // Spanish and Portuguese: "Calle Mayor, 12", "Rua Augusta 100".
            QStringLiteral("(?i)\\b(?:calle|c/|avenida|avda\\.|plaza|paseo|rua|travessa|praça|alameda|largo)\\s+"
                           "\\p{L}[\\p{L} .'-]{2,40}?,?\\s+(?:n[º°o]\\.?\\s*)?%1\\b")
                .arg(number),
            // Polish: "ul. Długa 5", "al. Jerozolimskie 65/79".
            QStringLiteral("(?i)\\b(?:ul\\.|ulica|al\\.|aleja|pl\\.|plac|os\\.)\\s*\\p{L}[\\p{L} .-]{2,40}?\\s+%1(?:/\\d+)?\\b")
                .arg(number),
            // Turkish: "Atatürk Caddesi No: 12", "Gül Sokak No 3".
            QStringLiteral("(?i)\\b\\p{L}[\\p{L}.]*\\s+(?:caddesi|cad\\.|sokak|sokağı|sk\\.|bulvarı|blv\\.)\\s*"
                           "(?:no\\s*:?\\s*)%1\\b")
                .arg(number),
            // "Springfield, IL 62704".
            QStringLiteral("\\b\\p{Lu}\\p{Ll}+(?:\\s\\p{Lu}\\p{Ll}+){0,2},\\s*[A-Z]{2}\\s+\\d{5}(?:-\\d{4})?\\b"),
            // A postcode and town: "10115 Berlin", "00-950 Warszawa", "1000-001 Lisboa", "75008 Paris".
            QStringLiteral("\\b(?:\\d{5}|\\d{2}-\\d{3}|\\d{4}-\\d{3})\\s+\\p{Lu}\\p{Ll}{2,}(?:[\\s-]\\p{Lu}\\p{Ll}+)?\\b"),
        };
        std::vector<RegularExpression> compiled;
        for (const QString& pattern : patterns)
            if (auto expression = RegularExpression::make(pattern)) compiled.push_back(std::move(*expression));
        return compiled;
    }();
    return expressions;
}

} // namespace

QString DataDetector::phoneRegion(const QString& language)
{
    const QStringList parts = language.split(u'-');
    for (qsizetype i = parts.size() - 1; i >= 1; --i)
        if (parts[i].size() == 2 && parts[i].at(0).isLetter()) return parts[i].toUpper();
    return QStringLiteral("US");
}

std::vector<DataDetectorMatch> DataDetector::matches(QStringView text, const QString& language)
{
    std::vector<DataDetectorMatch> found;
    appendPhoneNumbers(text, language, found);
    for (const DetectedLink& link : LinkDetector::links(text)) found.push_back({Type::link, link.range});
    for (const RegularExpression& expression : addressExpressions())
        for (const RegularExpression::Match& match : expression.matches(text))
            if (!overlapsAny(found, match.range())) found.push_back({Type::address, match.range()});
    std::stable_sort(found.begin(), found.end(), [](const DataDetectorMatch& a, const DataDetectorMatch& b) {
        return a.range.location < b.range.location;
    });
    return found;
}

} // namespace zentrope::platform
