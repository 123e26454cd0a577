#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace zentrope::platform {

// One typed key-value domain of user settings. Values keep their kind exactly:
//   Boolean → bool, integer → qlonglong (qulonglong above the signed range), real → double,
//   text → QString, data → QByteArray, array → QVariantList, dictionary → QVariantMap.
// An absent key reads as an invalid QVariant. Safe to use from any thread.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual QVariant value(const QString& key) const = 0;
    // Stores the value under the key; an invalid QVariant removes the key. Other integer,
    // real and string-list kinds are normalised to the kinds above.
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void removeValue(const QString& key) = 0;
    // Every key that holds a value.
    virtual QStringList keys() const = 0;

    // The standard domain of this user. Until setStandard() is called it is the JSON file
    // $XDG_CONFIG_HOME/<bundle identifier>/defaults.json.
    static std::shared_ptr<UserDefaults> standard();
    static void setStandard(std::shared_ptr<UserDefaults> defaults);

protected:
    // The normalised form of a value as it will be stored (invalid when it cannot be, or when
    // it nests deeper than a stored domain may).
    static QVariant normalised(const QVariant& value);

private:
    static QVariant normalised(const QVariant& value, int level);
};

} // namespace zentrope::platform
