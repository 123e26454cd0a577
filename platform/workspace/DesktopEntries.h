#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

namespace zentrope::platform {

// One application entry of the desktop (a .desktop file).
struct DesktopEntry {
    // The file name without ".desktop", e.g. "org.gnome.Terminal".
    QString id;
    QString path;
    // The [Desktop Entry] group's keys as written, localised keys included ("Name[de]").
    QHash<QString, QString> values;

    QString localizedName() const;
};

// The desktop entries of $XDG_DATA_HOME and $XDG_DATA_DIRS, read again when a folder changed.
// The first entry of an id wins, as freedesktop.org's desktop entry rules say. Any thread.
class DesktopEntries {
public:
    // The entry whose StartupWMClass, id or id's last dotted part equals one of the WM_CLASS
    // names, ignoring case.
    std::optional<DesktopEntry> matching(const QString& instance, const QString& className);

    // The [Desktop Entry] group of one file; empty when it cannot be read.
    static QHash<QString, QString> read(const QString& path);

private:
    void refresh();
    std::mutex mutex_;
    std::vector<DesktopEntry> entries_;
    QHash<QString, qint64> folderStamps_;
};

} // namespace zentrope::platform
