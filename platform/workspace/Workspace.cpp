/*
 * Holds the parts of Workspace that need no desktop connection: access to the shared instance, and
 * two functions that work on strings alone. bundlePath derives an application's folder from its
 * executable, and execArguments turns an Exec line into an argument list that can be started
 * without a shell. Neither keeps state between calls.
 */
#include "Workspace.h"

#include "DesktopWorkspace.h"

#include "SharedService.h"

#include <QDir>
#include <QFileInfo>

namespace zentrope::platform {

std::shared_ptr<Workspace> Workspace::shared() {
    return SharedService<Workspace, DesktopWorkspace>::get();
}

// Has to name the same template arguments as shared(), as another pair would be a different class.
void Workspace::setShared(std::shared_ptr<Workspace> workspace) {
    SharedService<Workspace, DesktopWorkspace>::set(std::move(workspace));
}

std::optional<QString> Workspace::bundlePath(const QString& executable) {
    // The first ".app/" counts, so a helper nested in "/Applications/A.app/Contents/B.app/"
    // belongs to "/Applications/A.app".
    const qsizetype app = executable.indexOf(QLatin1String(".app/"));
    if (app >= 0) return executable.left(app) + QLatin1String(".app");
    if (!executable.startsWith(QLatin1Char('/'))) return std::nullopt;
    const QString folder = QFileInfo(executable).path();
    // Folders that hold the programs of many packages: a program there belongs to no application.
    static const QStringList shared{QStringLiteral("/"),           QStringLiteral("/bin"),           QStringLiteral("/sbin"),
                                    QStringLiteral("/usr/bin"),    QStringLiteral("/usr/sbin"),      QStringLiteral("/usr/games"),
                                    QStringLiteral("/usr/lib"),    QStringLiteral("/usr/libexec"),   QStringLiteral("/usr/local/bin"),
                                    QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/local/libexec"), QStringLiteral("/snap/bin")};
    // Only the exact folders are excluded: "/usr/lib/foo/foo" still gives "/usr/lib/foo", while
    // "/usr/bin/foo" gives nothing.
    if (shared.contains(folder) || folder.endsWith(QLatin1String("/.local/bin"))) return std::nullopt;
    return folder;
}

QStringList Workspace::execArguments(const QString& exec, const QStringList& files) {
    QStringList arguments;
    QString current;
    // Kept apart from current being empty, so that "" in quotes still yields an empty argument.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                // Within quotes a backslash is dropped and the next character taken as it is, so
                // \" does not close the quote.
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = inArgument = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArgument) arguments << current;
            current.clear();
            inArgument = false;
        } else if (c == QLatin1Char('%') && i + 1 < exec.size()) {
            // Field codes stand for files and addresses we never pass; "%%" is a percent sign.
            const QChar code = exec[++i];
            const bool single = code == QLatin1Char('f') || code == QLatin1Char('u');
            // List codes work only as a whole argument; within one, as in "--open=%F", the code is
            // dropped, like unknown codes.
            const bool list = code == QLatin1Char('F') || code == QLatin1Char('U');
            if (code == QLatin1Char('%')) {
                current += code;
                inArgument = true;
            } else if (single && !files.isEmpty()) {
                current += files.front();
                inArgument = true;
            } else if (list && !files.isEmpty() && !inArgument) {
                // Each file is an argument of its own; the last stays open like any other.
                arguments << files.mid(0, files.size() - 1);
                // For "multi %F --end" with /a and /b, /a is already stored, /b waits here, and
                // the next space stores it.
                current = files.back();
                inArgument = true;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    // An unclosed quote discards everything, so a half-read command is never started.
    if (quoted) return {};
    if (inArgument) arguments << current;
    return arguments;
}

} // namespace zentrope::platform
