#include "ZentropeLocalisation.h"

#include "Bundle.h"
#include "PositionalFormat.h"
#include "StringsTable.h"

#include <QDir>
#include <QHash>
#include <QLocale>

namespace zentrope::ZentropeLocalisation {

namespace {

const QString kTableFile = QStringLiteral("Localizable.strings");

struct Tables {
    QHash<QString, StringsTable> byLanguage; // supported code → table of its folder
    StringsTable base;                       // the resource folder's own table, if any
};

// Built once: each supported code maps to the first localisation folder whose name,
// with "_" as "-" and lower-cased, equals the code lower-cased.
const Tables& tables() {
    static const Tables t = [] {
        Tables result;
        const platform::Bundle& bundle = platform::Bundle::main();
        const QStringList folders = bundle.localizations();
        for (const QString& code : supportedLanguages()) {
            for (const QString& folder : folders) {
                if (QString(folder).replace(u'_', u'-').toLower() != code.toLower()) continue;
                if (const auto path = bundle.pathForLocalization(folder))
                    result.byLanguage.insert(code, StringsTable::load(QDir(*path).filePath(kTableFile)));
                break;
            }
        }
        result.base = StringsTable::load(QDir(bundle.resourcesPath()).filePath(kTableFile));
        return result;
    }();
    return t;
}

const StringsTable& tableFor(const std::optional<QString>& requested) {
    const QString code = requested ? canonicalLanguage(requested) : language();
    const Tables& t = tables();
    if (auto it = t.byLanguage.constFind(code); it != t.byLanguage.cend()) return *it;
    if (auto it = t.byLanguage.constFind(QStringLiteral("en")); it != t.byLanguage.cend()) return *it;
    return t.base;
}

std::optional<QString> supportedMatch(const QString& lowered) {
    for (const QString& code : supportedLanguages())
        if (code.toLower() == lowered) return code;
    return std::nullopt;
}

// The supported code a desktop language names, if it names one of ours.
std::optional<QString> matchingLanguage(const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    const QString lowered = QString(name).replace(u'_', u'-').toLower();
    if (lowered == u"pt" || lowered.startsWith(u"pt-")) return QStringLiteral("pt-BR");
    if (auto exact = supportedMatch(lowered)) return exact;
    for (const QString& part : lowered.split(u'-')) {
        if (part.isEmpty()) continue;
        return supportedMatch(part);
    }
    return std::nullopt;
}

} // namespace

const QStringList& supportedLanguages() {
    static const QStringList list{QStringLiteral("en"), QStringLiteral("tr"), QStringLiteral("de"), QStringLiteral("fr"),
                                  QStringLiteral("es"), QStringLiteral("pt-BR"), QStringLiteral("pl")};
    return list;
}

QString canonicalLanguage(const std::optional<QString>& name) {
    if (!name) return QStringLiteral("en");
    return matchingLanguage(*name).value_or(QStringLiteral("en"));
}

const QString& language() {
    static const QString lang = [] {
        // Qt reads LANGUAGE, then LC_ALL, LC_MESSAGES and LANG for the interface languages.
        const QStringList preferred = QLocale::system().uiLanguages();
        for (const QString& name : preferred)
            if (auto match = matchingLanguage(name)) return *match;
        return canonicalLanguage(preferred.isEmpty() ? std::nullopt : std::optional<QString>(preferred.first()));
    }();
    return lang;
}

QString string(const QString& key, const std::optional<QString>& lang) {
    return tableFor(lang).value(key).value_or(key);
}

QString format(const QString& fmt, const std::optional<QString>& lang, const QVariantList& arguments) {
    const QString code = lang ? canonicalLanguage(lang) : language();
    // A table entry with an unbounded width or precision is treated like a missing one.
    QString localised = string(fmt, code);
    if (!hasBoundedSpecifiers(localised)) localised = fmt;
    return formatPositional(localised, QLocale(QString(code).replace(u'-', u'_')), arguments);
}

} // namespace zentrope::ZentropeLocalisation
