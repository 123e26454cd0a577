#pragma once

// The target languages the translate popover offers, and which one it selects when it opens.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zentrope::TranslationTargets {

struct Option {
    // The language's minimal identifier, as the translator and the setting use it.
    QString identifier;
    // Its name in the user's locale, or the identifier when the locale has none.
    QString name;
    friend bool operator==(const Option&, const Option&) = default;
};

// One option per distinct minimal identifier (named after the first language that has it),
// sorted by name as a file manager sorts (numbers by value); equal names keep their order.
std::vector<Option> options(const QStringList& languages);
std::vector<Option> options(const QStringList& languages, const QString& locale);

// The stored identifier when offered; else by the first preferred language: its minimal
// identifier, its language code, or the first option of that code; else "en" when offered,
// else the first option; none without options.
std::optional<QString> selection(const std::optional<QString>& stored, const QStringList& preferred,
                                 const std::vector<Option>& options);

// The user's preferred languages, most preferred first (LANGUAGE, then the locale).
QStringList preferredLanguages();

} // namespace zentrope::TranslationTargets
