/*
 * Finds the desktop entry that belongs to a window's WM_CLASS names. Control starts in matching,
 * which holds mutex_, lets refresh rescan the application folders if their timestamps differ, and
 * then searches entries_. The scan derives an id from each file's path and parses the file with
 * read, which touches no shared state and so needs no lock. localizedName later picks a display
 * name from the parsed keys.
 */
#include "DesktopEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>

#include <optional>

namespace zentrope::platform {

namespace {

constexpr qint64 entrySizeLimit = 256 * 1024;

// The order matters: refresh keeps the first file of an id, so the user's own data folder has to
// come before the system ones.
QStringList applicationFolders() {
    return QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("applications"),
                                     QStandardPaths::LocateDirectory);
}

} // namespace

QString DesktopEntry::localizedName() const {
    const QString language = QLocale().name();
    // With the locale de_DE this tries "Name[de_DE]", "Name[de]", then "Name"; an empty value
    // counts as missing.
    for (const QString& key : {QStringLiteral("Name[%1]").arg(language),
                               QStringLiteral("Name[%1]").arg(language.section(QLatin1Char('_'), 0, 0)),
                               QStringLiteral("Name")}) {
        if (values.contains(key) && !values[key].isEmpty()) return values[key];
    }
    return {};
}

QHash<QString, QString> DesktopEntries::read(const QString& path) {
    QHash<QString, QString> values;
    QFile file(path);
    // The size is checked before readAll, so a file over 262,144 bytes is never loaded.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() > entrySizeLimit || !file.open(QIODevice::ReadOnly))
        return values;
    bool inGroup = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Another heading, such as "[Desktop Action new]", ends the group, so its own Name and
            // Exec are not taken.
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" (-1) and those with nothing before it (0).
        if (!inGroup || line.startsWith(QLatin1Char('#')) || equals <= 0) continue;
        const QString key = line.left(equals).trimmed();
        if (!values.contains(key)) values.insert(key, line.mid(equals + 1).trimmed());
    }
    return values;
}

void DesktopEntries::refresh() {
    QHash<QString, qint64> stamps;
    const QStringList folders = applicationFolders();
    for (const QString& folder : folders) stamps.insert(folder, QFileInfo(folder).lastModified().toMSecsSinceEpoch());
    // Comparing the whole hash also notices a folder that appeared or vanished.
    if (stamps == folderStamps_ && !entries_.empty()) return;
    folderStamps_ = stamps;
    entries_.clear();
    QSet<QString> seen;
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Entries in subfolders have ids joined by "-" (kde4/okular.desktop → kde4-okular).
            QString id = QDir(folder).relativeFilePath(path);
            id.chop(8);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id)) continue;
            seen.insert(id);
            entries_.push_back({id, path, read(path)});
        }
    }
}

std::optional<DesktopEntry> DesktopEntries::matching(const QString& instance, const QString& className) {
    std::lock_guard lock(mutex_);
    refresh();
    const auto named = [&](const QString& text) {
        return !text.isEmpty() && (text.compare(instance, Qt::CaseInsensitive) == 0 ||
                                   text.compare(className, Qt::CaseInsensitive) == 0);
    };
    for (const DesktopEntry& entry : entries_) {
        // All entries are tried by StartupWMClass before an id may match, so the explicit
        // statement wins over a similar file name.
        if (named(entry.values.value(QStringLiteral("StartupWMClass")))) return entry;
    }
    for (const DesktopEntry& entry : entries_) {
        if (named(entry.id) || named(entry.id.section(QLatin1Char('.'), -1))) return entry;
    }
    return std::nullopt;
}

} // namespace zentrope::platform
