#include "ZentropeLocalisation.h"

#include "Bundle.h"
#include "PositionalFormat.h"
#include "StringsTable.h"

#include <QDir>
#include <QHash>
#include <QLocale>

#include <mutex>
#include <vector>

namespace zentrope::ZentropeLocalisation {

namespace {

const QString kTableFile = QStringLiteral("Localizable.strings");

// The table of one supported code: the first localisation folder whose name, with "_" as "-"
// and lower-cased, equals the code lower-cased; none when the bundle has no such folder.
std::optional<StringsTable> loadTable(const QString& code) {
    const platform::Bundle& bundle = platform::Bundle::main();
    for (const QString& folder : bundle.localizations()) {
        if (QString(folder).replace(u'_', u'-').toLower() != code.toLower()) continue;
        if (const auto path = bundle.pathForLocalization(folder)) return StringsTable::load(QDir(*path).filePath(kTableFile));
        return std::nullopt;
    }
    return std::nullopt;
}

// Each table is read the first time a text of its language is asked for: a process that speaks
// one language keeps one table, not all seven (about 1.4 MB of text at idle).
struct LazyTable {
    std::once_flag loaded;
    std::optional<StringsTable> table;
};

const StringsTable* tableOf(const QString& code) {
    static std::vector<LazyTable> tables(std::size_t(supportedLanguages().size()));
    const qsizetype index = supportedLanguages().indexOf(code);
    if (index < 0) return nullptr;
    LazyTable& lazy = tables[size_t(index)];
    std::call_once(lazy.loaded, [&] { lazy.table = loadTable(code); });
    return lazy.table ? &*lazy.table : nullptr;
}

const StringsTable& baseTable() {
    static const StringsTable base =
        StringsTable::load(QDir(platform::Bundle::main().resourcesPath()).filePath(kTableFile));
    return base;
}

const StringsTable& tableFor(const std::optional<QString>& requested) {
    const QString code = requested ? canonicalLanguage(requested) : language();
    if (const StringsTable* table = tableOf(code)) return *table;
    if (const StringsTable* english = tableOf(QStringLiteral("en"))) return *english;
    return baseTable();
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

QString systemReason(const QString& reason) { return string(reason); }

QString format(const QString& fmt, const std::optional<QString>& lang, const QVariantList& arguments) {
    const QString code = lang ? canonicalLanguage(lang) : language();
    // A table entry with an unbounded width or precision is treated like a missing one.
    QString localised = string(fmt, code);
    if (!hasBoundedSpecifiers(localised)) localised = fmt;
    return formatPositional(localised, QLocale(QString(code).replace(u'-', u'_')), arguments);
}

} // namespace zentrope::ZentropeLocalisation
