#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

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

    // Called when a change could not be stored: it holds while the program runs and is gone at
    // the next start, so the person is to be told. Once for a run of failed writes (with the
    // system's reason), again only after a write succeeded; on the thread that made the change.
    void setOnWriteFailure(std::function<void(const QString& reason)> handler);

    // The standard domain of this user. Until setStandard() is called it is the JSON file
    // $XDG_CONFIG_HOME/<bundle identifier>/defaults.json.
    static std::shared_ptr<UserDefaults> standard();
    static void setStandard(std::shared_ptr<UserDefaults> defaults);

protected:
    // What the last write of the domain came to: none when it succeeded, else the reason.
    void wrote(const std::optional<QString>& failure) const;

    // The normalised form of a value as it will be stored (invalid when it cannot be, or when
    // it nests deeper than a stored domain may).
    static QVariant normalised(const QVariant& value);

private:
    static QVariant normalised(const QVariant& value, int level);

    mutable std::mutex writeMutex_;
    std::function<void(const QString&)> onWriteFailure_;
    mutable bool failing_ = false;
};

} // namespace zentrope::platform
