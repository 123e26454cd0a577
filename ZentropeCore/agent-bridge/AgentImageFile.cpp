#include "AgentImageFile.h"

#include "Dispatch.h"
#include "ImageImport.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace zentrope::AgentImageFile {

QString expandedPath(const QString& path) {
    QString expanded = path;
    if (expanded == QStringLiteral("~") || expanded.startsWith(QStringLiteral("~/")))
        expanded = QDir::homePath() + expanded.mid(1);
    return QFileInfo(QDir::current(), expanded).absoluteFilePath();
}

Result loadSynchronously(const QString& path, qint64 maximumSize) {
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0) return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(status.st_mode) || status.st_size > maximumSize)
        return std::unexpected(ImageImportError::unreadableFile(QUrl::fromLocalFile(path)).message());
    ImageImport::Result imported = ImageImport::load(path);
    if (!imported) return std::unexpected(imported.error().message());
    return *imported;
}

void load(const QString& path, qint64 maximumSize, std::function<void(const QString&, Result)> completion) {
    platform::globalAsync(
        [path = expandedPath(path), maximumSize, completion] {
            Result result = loadSynchronously(path, maximumSize);
            platform::mainAsync([path, result, completion] { completion(path, result); });
        },
        platform::QualityOfService::userInitiated);
}

} // namespace zentrope::AgentImageFile
