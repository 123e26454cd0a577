/*
 * Loads an image by path in two steps: a check of the file's type and size, then the import.
 * load() moves both off the main thread and brings the result back to it.
 */
#include "AgentImageFile.h"

#include "AgentArgumentText.h"
#include "Dispatch.h"
#include "ImageImport.h"

#include <QDir>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace zentrope::AgentImageFile {

bool isAbsolute(const QString& path) { return !AgentArgumentText::isRelativePath(path.toStdString()); }

QString expandedPath(const QString& path) { return path.startsWith(u'~') ? QDir::homePath() + path.mid(1) : path; }

Result loadSynchronously(const QString& path, qint64 maximumSize) {
    struct stat status {};
    // errno has to be read straight after stat(), before another call can overwrite it.
    if (stat(QFile::encodeName(path).constData(), &status) != 0) return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
    // stat() follows symbolic links, so the target is what counts. A file of exactly maximumSize
    // still passes.
    if (!S_ISREG(status.st_mode) || status.st_size > maximumSize)
        return std::unexpected(ImageImportError::unreadableFile(QUrl::fromLocalFile(path)).message());
    ImageImport::Result imported = ImageImport::load(path);
    if (!imported) return std::unexpected(imported.error().message());
    return *imported;
}

void load(const QString& path, qint64 maximumSize, std::function<void(const QString&, Result)> completion) {
    // The path is expanded before queuing, so the completion receives the expanded form.
    platform::globalAsync(
        [path = expandedPath(path), maximumSize, completion] {
            Result result = loadSynchronously(path, maximumSize);
            platform::mainAsync([path, result, completion] { completion(path, result); });
        },
        platform::QualityOfService::userInitiated);
}

} // namespace zentrope::AgentImageFile
