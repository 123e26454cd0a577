#include "JsonFileUserDefaults.h"

#include "CheckedFileWriter.h"
#include "JsonDefaultsCoding.h"
#include "ZentropeLogging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace zentrope::platform {

ZENTROPE_LOGGING_CATEGORY(lcDefaults, "defaults")

namespace {

// A settings file is a few KiB; anything near this is not one of ours.
constexpr qint64 maximumFileSize = 4 * 1024 * 1024;

// The whole file when it is a regular file within the size limit; none for anything else
// (a FIFO, a device, a folder, a huge file), read without ever blocking on it.
std::optional<QByteArray> readRegularFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maximumFileSize) {
        QByteArray buffer(maximumFileSize + 1, Qt::Uninitialized);
        qint64 total = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data() + total, size_t(buffer.size() - total));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            total += n;
            if (total == buffer.size()) break;
        }
        // A file that grew past the limit while being read is refused like a large one.
        if (total <= maximumFileSize) bytes = buffer.left(total);
    }
    ::close(fd);
    return bytes;
}

} // namespace

JsonFileUserDefaults::JsonFileUserDefaults(QString path) : path_(std::move(path)) {
    removeStaleTemporaryFiles();
    load();
}

void JsonFileUserDefaults::removeStaleTemporaryFiles() const {
    const QFileInfo target(path_);
    const QDir folder = target.absoluteDir();
    const QFileInfoList entries =
        folder.entryInfoList({target.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (!CheckedFileWriter::isTemporaryName(entry.fileName(), target.fileName()) || entry.isSymLink() || entry.ownerId() != ::getuid())
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            qCInfo(lcDefaults).noquote() << "Removed an interrupted settings write" << entry.fileName();
    }
}

void JsonFileUserDefaults::load() {
    const QFileInfo info(path_);
    if (!info.exists() && !info.isSymLink()) return;
    const std::optional<QByteArray> bytes = readRegularFile(path_);
    if (bytes) {
        if (std::optional<QVariantMap> values = JsonDefaultsCoding::decode(*bytes)) {
            values_ = std::move(*values);
            return;
        }
    }
    // Settings that hold text which cannot be read are set aside one by one, the others kept:
    // the file as it was is kept for the user, and the readable settings are written at once,
    // so the next start reads them without setting anything aside again.
    std::optional<JsonDefaultsCoding::PartialDomain> partial;
    if (bytes) partial = JsonDefaultsCoding::decodeReadable(*bytes);
    const QString aside = asidePath();
    if (partial && QFile::copy(path_, aside)) {
        values_ = std::move(partial->values);
        qCWarning(lcDefaults).noquote() << "Settings that are not readable text were set aside:"
                                        << partial->setAside.join(QStringLiteral(", ")) << "- the file as it was is kept as"
                                        << aside;
        save();
        return;
    }
    // Keep the unreadable file for the user instead of overwriting it with the next change.
    if (QFile::rename(path_, aside))
        qCWarning(lcDefaults).noquote() << "Unreadable settings file kept as" << aside;
    else
        qCWarning(lcDefaults).noquote() << "Unreadable settings file" << path_;
}

QString JsonFileUserDefaults::asidePath() const {
    return path_ + QStringLiteral(".unreadable-") +
           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmss"));
}

void JsonFileUserDefaults::save() const {
    const QFileInfo info(path_);
    QDir().mkpath(info.absolutePath());
    const QByteArray text = JsonDefaultsCoding::encode(values_);
    const auto written = CheckedFileWriter::write(path_, text, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!written)
        qCWarning(lcDefaults).noquote() << "Cannot write settings file" << path_ << written.error().reason
                                        << "- the previous file is kept";
    wrote(written ? std::nullopt : std::optional<QString>(written.error().reason));
}

QVariant JsonFileUserDefaults::value(const QString& key) const {
    QMutexLocker lock(&mutex_);
    return values_.value(key);
}

void JsonFileUserDefaults::setValue(const QString& key, const QVariant& value) {
    if (!value.isValid()) {
        removeValue(key);
        return;
    }
    const QVariant stored = normalised(value);
    if (!stored.isValid()) return;
    QMutexLocker lock(&mutex_);
    values_.insert(key, stored);
    save();
}

void JsonFileUserDefaults::removeValue(const QString& key) {
    QMutexLocker lock(&mutex_);
    if (values_.remove(key) > 0) save();
}

QStringList JsonFileUserDefaults::keys() const {
    QMutexLocker lock(&mutex_);
    return values_.keys();
}

} // namespace zentrope::platform
