#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <type_traits>

namespace zentrope {

// Every user-visible text is looked up by its English text in the "Localizable" table of the
// interface language. The interface language is worked out once per process.
namespace ZentropeLocalisation {

// "en", "tr", "de", "fr", "es", "pt-BR", "pl", in this order.
const QStringList& supportedLanguages();

// The interface language: the first of the desktop's preferred languages (LANGUAGE,
// LC_MESSAGES, LANG) that Zentrope has, else the first one, canonicalised.
const QString& language();

// Maps any language name to one of the supported codes (see the implementation for rules).
QString canonicalLanguage(const std::optional<QString>& name);

// The localised text for a key, or the key itself when there is no translation.
QString string(const QString& key, const std::optional<QString>& language = std::nullopt);

// The localised format filled with the arguments, numbers in that language's locale.
QString format(const QString& format, const std::optional<QString>& language, const QVariantList& arguments);

// A reason the system gave for a failure ("No such file or directory", as the C library and Qt
// give it in the C locale) in the interface language where the tables know it, else as given.
QString systemReason(const QString& reason);

} // namespace ZentropeLocalisation

inline QString L(const QString& key) { return ZentropeLocalisation::string(key); }

namespace detail {
template <typename T>
QVariant localisationArgument(T&& value) {
    using V = std::decay_t<T>;
    if constexpr (std::is_same_v<V, bool>) {
        return QVariant(static_cast<qlonglong>(value));
    } else if constexpr (std::is_integral_v<V> && std::is_unsigned_v<V>) {
        return QVariant(static_cast<qulonglong>(value));
    } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
        return QVariant(static_cast<qlonglong>(value));
    } else if constexpr (std::is_floating_point_v<V>) {
        return QVariant(static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<V, QString>) {
        return QVariant(QString(std::forward<T>(value)));
    } else {
        return QVariant::fromValue(std::forward<T>(value));
    }
}
} // namespace detail

// LF("Key %1$ld", 50) → "Key 50" in English.
template <typename... Args>
QString LF(const QString& format, Args&&... args) {
    return ZentropeLocalisation::format(format, std::nullopt,
                                        QVariantList{detail::localisationArgument(std::forward<Args>(args))...});
}

} // namespace zentrope
