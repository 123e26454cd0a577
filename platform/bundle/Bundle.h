#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace zentrope::platform {

// The application's bundle: its information (identifier, version, configured addresses,
// generated at configure time into Info.json) and its resources folder (share/zentrope),
// with one "<language>.lproj" folder per localisation.
class Bundle {
public:
    // Reads the bundle whose resources live in the given folder. A folder without Info.json
    // gives a bundle without information (no identifier).
    explicit Bundle(QString resourcesPath);

    // The bundle of the running program: $ZENTROPE_SHARE_DIR when set, otherwise
    // <program folder>/../share/zentrope, the same whether installed or in the build tree.
    static const Bundle& main();

    std::optional<QString> identifier() const;
    const QVariantMap& info() const { return info_; }
    // The information value for a key, or an invalid QVariant.
    QVariant infoValue(const QString& key) const { return info_.value(key); }

    const QString& resourcesPath() const { return resourcesPath_; }
    // Names of the localisation folders, without ".lproj", sorted.
    QStringList localizations() const;
    // The folder of one localisation (by its exact folder name), if it exists.
    std::optional<QString> pathForLocalization(const QString& name) const;

    static QString defaultResourcesPath();

private:
    QString resourcesPath_;
    QVariantMap info_;
};

} // namespace zentrope::platform
