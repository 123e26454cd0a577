/*
 * Turns start at login on and off by writing or deleting one desktop entry file. No state is
 * cached: each question reads the file again, so a change made by the desktop's own settings shows
 * at once. Text passes through escaping on its way into the file, and failures come back as the
 * system's description.
 */
#include "XdgAutostartLoginItem.h"

#include "Bundle.h"
#include "CheckedFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

namespace zentrope::platform {

namespace {

QString defaultIdentifier() {
    return Bundle::main().identifier().value_or(QStringLiteral("com.zentrope.app"));
}

// Reads "Hidden" of the [Desktop Entry] group; other groups may repeat the key.
bool isHidden(QFile& file) {
    // Keys before the first group header are skipped too.
    bool inEntryGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntryGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntryGroup) continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.left(equals).trimmed() != QLatin1String("Hidden")) continue;
        // The first Hidden key in the group decides, and only the exact lowercase "true" hides the
        // entry.
        return line.mid(equals + 1).trimmed() == QLatin1String("true");
    }
    return false;
}

// Escapes of a desktop-entry string value: backslash and line breaks.
QString escapedValue(QString text) {
    // Backslashes go first; done later, this would double the backslash that the line-break
    // escapes add, turning \n into \\n.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return text;
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem()
    : XdgAutostartLoginItem(Entry{QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                  defaultIdentifier(), QStringLiteral("Zentrope"),
                                  QCoreApplication::applicationFilePath()}) {}

XdgAutostartLoginItem::XdgAutostartLoginItem(Entry entry) : entry_(std::move(entry)) {}

QString XdgAutostartLoginItem::filePath() const {
    return entry_.configHome + QStringLiteral("/autostart/") + entry_.identifier + QStringLiteral(".desktop");
}

bool XdgAutostartLoginItem::isEnabled() const {
    QFile file(filePath());
    // A missing or unreadable file counts as not enabled.
    if (!file.open(QIODevice::ReadOnly)) return false;
    return !isHidden(file);
}

std::expected<void, QString> XdgAutostartLoginItem::setEnabled(bool enabled) {
    return enabled ? writeEntry() : removeEntry();
}

QString XdgAutostartLoginItem::execValue(const QString& executable) {
    // Always quoted, with the characters that are special inside quotes escaped, so a path
    // with spaces, quotes, "$" or field codes ("%f") starts only the program.
    QString quoted;
    for (QChar character : executable) {
        if (character == QLatin1Char('"') || character == QLatin1Char('`') || character == QLatin1Char('$') ||
            character == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        // A percent sign is escaped by doubling, not with a backslash: "%f" becomes "%%f" and
        // stays part of the path.
        if (character == QLatin1Char('%')) quoted += QLatin1Char('%');
        quoted += character;
    }
    // The second layer of escaping, for the string value, doubles the backslashes added above: $
    // became \$ in the loop and ends up as \\$ in the file.
    return escapedValue(QLatin1Char('"') + quoted + QLatin1Char('"'));
}

std::expected<void, QString> XdgAutostartLoginItem::writeEntry() const {
    const QString folder = QFileInfo(filePath()).absolutePath();
    // The system's own reason, in the user's language, as for the file errors below.
    if (!QDir().mkpath(folder)) return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
    // Both values go into one arg() call, which substitutes them in a single pass; with chained
    // calls, a "%2" inside the name would be taken for a placeholder.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(escapedValue(entry_.name), execValue(entry_.executable));
    if (const auto written = CheckedFileWriter::write(filePath(), text.toUtf8()); !written)
        return std::unexpected(written.error().reason);
    return {};
}

std::expected<void, QString> XdgAutostartLoginItem::removeEntry() const {
    QFile file(filePath());
    // Nothing to remove is success, so turning the item off twice is harmless.
    if (!file.exists()) return {};
    if (!file.remove()) return std::unexpected(file.errorString());
    return {};
}

} // namespace zentrope::platform
