#include "CheckedFileWriter.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace zentrope::platform::CheckedFileWriter {
namespace {

Failure failure(int code) {
    if (code == 0) code = EIO;
    return {code, QString::fromLocal8Bit(std::strerror(code))};
}

bool isNameCharacter(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

constexpr int suffixLength = 7; // a dot and six letters or digits

// The target's file name cut so that a temporary name made of it stays within the file name
// limit, at a character boundary of its UTF-8.
QByteArray temporaryStem(const QByteArray& fileName) {
    qsizetype length = std::min<qsizetype>(fileName.size(), NAME_MAX - suffixLength);
    if (length < fileName.size())
        while (length > 0 && (static_cast<unsigned char>(fileName[length]) & 0xC0) == 0x80) --length;
    return fileName.left(length);
}

QByteArray temporaryName(const QByteArray& target) {
    static constexpr char letters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray name = target.left(slash + 1) + temporaryStem(target.mid(slash + 1)) + '.';
    for (int i = 0; i < suffixLength - 1; ++i) name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

// A rename is on the disk only once the folder that holds the name is: until then a power cut
// can bring the old file back. A folder the user may write but not read cannot be opened to
// sync, and a file system that cannot sync a folder has nothing more to write; both leave the
// rename as the file system keeps it.
int syncFolder(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == EACCES ? 0 : errno;
    int code = 0;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) code = errno;
    ::close(fd);
    return code;
}

// The mode a new file starts with, and whether it is exact: the given permissions, or those of
// the regular file it replaces (never those of a link's target), are set as they are; the
// usual mode of a new file is narrowed by the umask.
struct Mode {
    mode_t bits = 0666;
    bool exact = false;
};

Mode creationMode(const QByteArray& target, std::optional<QFileDevice::Permissions> permissions) {
    if (permissions) {
        static constexpr std::pair<QFileDevice::Permission, mode_t> bits[] = {
            {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
            {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
            {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};
        Mode mode{0, true};
        for (const auto& [permission, bit] : bits)
            if (permissions->testFlag(permission)) mode.bits |= bit;
        return mode;
    }
    struct stat info {};
    if (::lstat(target.constData(), &info) == 0 && S_ISREG(info.st_mode)) return {mode_t(info.st_mode & 07777), true};
    return {};
}

int writeAll(int fd, const QByteArray& data) {
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, std::size_t(data.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        written += n;
    }
    return 0;
}

// Creates a temporary file beside the target (never through a link: O_EXCL), made with its
// final mode before anything is in it. The descriptor, or the error.
std::expected<int, int> createTemporary(const QByteArray& target, QByteArray& name, Mode mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporaryName(target);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode.bits);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return std::unexpected(errno);
        if (mode.exact && ::fchmod(fd, mode.bits) != 0) {
            const int code = errno;
            ::close(fd);
            ::unlink(name.constData());
            return std::unexpected(code);
        }
        return fd;
    }
    return std::unexpected(EEXIST);
}

} // namespace

std::expected<void, Failure> write(const QString& path, const QByteArray& data,
                                   std::optional<QFileDevice::Permissions> permissions) {
    const QByteArray target = QFile::encodeName(path);
    QByteArray name;
    const std::expected<int, int> fd = createTemporary(target, name, creationMode(target, permissions));
    if (!fd) return std::unexpected(failure(fd.error()));
    int code = writeAll(*fd, data);
    if (code == 0 && ::fsync(*fd) != 0) code = errno;
    if (::close(*fd) != 0 && code == 0) code = errno;
    // rename() replaces the name itself: a link there is replaced, its target never opened.
    if (code == 0 && ::rename(name.constData(), target.constData()) != 0) code = errno;
    if (code != 0) {
        ::unlink(name.constData());
        return std::unexpected(failure(code));
    }
    if (const int synced = syncFolder(target); synced != 0) return std::unexpected(failure(synced));
    return {};
}

std::expected<void, Failure> replace(const QString& source, const QString& path) {
    const QByteArray target = QFile::encodeName(path);
    if (::rename(QFile::encodeName(source).constData(), target.constData()) != 0) return std::unexpected(failure(errno));
    if (const int synced = syncFolder(target); synced != 0) return std::unexpected(failure(synced));
    return {};
}

bool isTemporaryName(const QString& name, const QString& target) {
    const QByteArray encoded = QFile::encodeName(name);
    const QByteArray stem = temporaryStem(QFile::encodeName(target));
    if (encoded.size() != stem.size() + suffixLength || !encoded.startsWith(stem + '.')) return false;
    for (qsizetype i = stem.size() + 1; i < encoded.size(); ++i)
        if (!isNameCharacter(char16_t(encoded.at(i)))) return false;
    return true;
}

} // namespace zentrope::platform::CheckedFileWriter
