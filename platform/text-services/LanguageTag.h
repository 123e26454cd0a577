#pragma once

// A language named by a BCP-47 identifier ("en", "pt-BR", "zh-Hant"), with what the translation
// features read of it: the shortest identifier that names the same language, its language code
// and its name in a locale. Any text is accepted; ICU canonicalises it ("en_US" becomes
// "en-US").

#include <QString>

#include <optional>

namespace zentrope::platform {

class LanguageTag {
public:
    explicit LanguageTag(const QString& identifier);

    // The canonical identifier; the text as given when ICU cannot read it.
    const QString& identifier() const { return identifier_; }
    // Likely subtags removed: "en-US" and "en-Latn-US" give "en", "pt-PT" stays.
    QString minimalIdentifier() const;
    // The language subtag ("pt" of "pt-BR"); none for an empty or undetermined identifier.
    std::optional<QString> languageCode() const;
    // The name of the minimal identifier in the locale ("Englisch" for "en" in "de_DE"); none
    // when the locale's data has no name for it.
    std::optional<QString> displayName(const QString& locale = currentLocale()) const;

    // The user's current locale, as Qt's default locale names it ("de_DE").
    static QString currentLocale();

    friend bool operator==(const LanguageTag&, const LanguageTag&) = default;

private:
    QString identifier_;
};

} // namespace zentrope::platform
