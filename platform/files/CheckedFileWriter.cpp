#include "CheckedFileWriter.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace zentrope::platform::CheckedFileWriter {
namespace {

// Qt leaves "Unknown error" or nothing where only errno still knows what went wrong.
QString reason(const QSaveFile& file, int savedErrno) {
    const QString text = file.errorString();
    if (!text.isEmpty() && text != QLatin1String("Unknown error") && file.error() != QFileDevice::NoError) return text;
    if (savedErrno != 0) return QString::fromLocal8Bit(std::strerror(savedErrno));
    return text.isEmpty() ? QString::fromLocal8Bit(std::strerror(EIO)) : text;
}

} // namespace

std::expected<void, QString> write(const QString& path, const QByteArray& data,
                                   std::optional<QFileDevice::Permissions> permissions) {
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) return std::unexpected(reason(file, errno));
    const bool written = (!permissions || file.setPermissions(*permissions)) && file.write(data) == data.size() &&
                         file.flush() && file.error() == QFileDevice::NoError;
    if (!written) {
        const int savedErrno = errno;
        const QString failure = reason(file, savedErrno);
        file.cancelWriting();
        return std::unexpected(failure);
    }
    errno = 0;
    if (!file.commit()) return std::unexpected(reason(file, errno));
    return {};
}

} // namespace zentrope::platform::CheckedFileWriter
