#include "Workspace.h"

#include "DesktopWorkspace.h"

#include "SharedService.h"

#include <QDir>
#include <QFileInfo>

namespace zentrope::platform {

std::shared_ptr<Workspace> Workspace::shared() {
    return SharedService<Workspace, DesktopWorkspace>::get();
}

void Workspace::setShared(std::shared_ptr<Workspace> workspace) {
    SharedService<Workspace, DesktopWorkspace>::set(std::move(workspace));
}

std::optional<QString> Workspace::bundlePath(const QString& executable) {
    const qsizetype app = executable.indexOf(QLatin1String(".app/"));
    if (app >= 0) return executable.left(app) + QLatin1String(".app");
    if (!executable.startsWith(QLatin1Char('/'))) return std::nullopt;
    const QString folder = QFileInfo(executable).path();
    const QString name = QFileInfo(folder).fileName();
    const QString parent = QFileInfo(folder).path();
    const bool sharedBin = (name == QLatin1String("bin") || name == QLatin1String("sbin") || name == QLatin1String("games")) &&
                           (parent == QLatin1String("/") || parent == QLatin1String("/usr") ||
                            parent == QLatin1String("/usr/local") || parent == QLatin1String("/snap") ||
                            parent.endsWith(QLatin1String("/.local")));
    if (sharedBin || folder == QLatin1String("/")) return std::nullopt;
    return folder;
}

QStringList Workspace::execArguments(const QString& exec) {
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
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
            if (code == QLatin1Char('%')) current += code;
            inArgument = inArgument || code == QLatin1Char('%');
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted) return {};
    if (inArgument) arguments << current;
    return arguments;
}

} // namespace zentrope::platform
