#include "AgentInbox.h"

#include <QDir>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zentrope::AgentInbox {

namespace {

Error failure(int code) { return {code, QString::fromLocal8Bit(std::strerror(code))}; }

// Writes everything to a descriptor, the close included; errno on failure.
int writeAll(int fd, const QByteArray& data) {
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, std::size_t(data.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            return code;
        }
        written += n;
    }
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && synced == 0) return errno;
    return synced;
}

// Creates the file; fails when anything, a link included, is already there. A write that fails
// part way (a full disk) takes its file away again: a cut-off image would look like a capture.
int writeNew(int folder, const QByteArray& name, const QByteArray& data, mode_t mode) {
    const int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    const int code = writeAll(fd, data);
    if (code != 0) ::unlinkat(folder, name.constData(), 0);
    return code;
}

bool exists(int folder, const QByteArray& name) {
    struct stat info {};
    return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

void prune(int folder, const QDateTime& now) {
    const int listing = ::dup(folder);
    DIR* directory = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!directory) {
        if (listing >= 0) ::close(listing);
        return;
    }
    ::rewinddir(directory);
    while (const dirent* entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith("Zentrope-") || !name.endsWith(".png")) continue;
        struct stat info {};
        // Links are judged by themselves and removed as links, never followed.
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode)) continue;
        const double modified = double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
        if (double(now.toMSecsSinceEpoch()) / 1000.0 - modified > retention) ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(directory);
}

} // namespace

std::expected<QString, Error> deliver(const QByteArray& png, const QString& projectFolder, const QDateTime& now) {
    const QString inboxPath = QDir(projectFolder).filePath(folderName);
    if (!QDir().mkpath(projectFolder)) return std::unexpected(failure(EACCES));
    const QByteArray inbox = QFile::encodeName(inboxPath);
    if (::mkdir(inbox.constData(), 0700) != 0 && errno != EEXIST) return std::unexpected(failure(errno));
    const int folder = ::open(inbox.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return std::unexpected(failure(errno == ELOOP ? ELOOP : errno));
    const auto done = [folder](auto result) {
        ::close(folder);
        return result;
    };
    if (!exists(folder, ".gitignore")) {
        if (const int code = writeNew(folder, ".gitignore", QByteArray("*\n"), 0644); code != 0 && code != EEXIST)
            return done(std::expected<QString, Error>(std::unexpected(failure(code))));
    }
    prune(folder, now);

    const QString base = QStringLiteral("Zentrope-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base + QStringLiteral(".png");
    for (int number = 2; exists(folder, QFile::encodeName(name)); ++number) {
        name = number <= 999 ? base + QStringLiteral(" %1.png").arg(number)
                             : base + QLatin1Char(' ') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                   QStringLiteral(".png");
        if (number > 999) break;
    }
    const QByteArray timestamped = QFile::encodeName(name);
    if (const int code = writeNew(folder, timestamped, png, 0600); code != 0)
        return done(std::expected<QString, Error>(std::unexpected(failure(code))));

    // "latest.png" is put in place atomically: written aside, then renamed over the old one.
    // The two files are delivered together or not at all: an agent reading "latest.png" must
    // never find an older capture than the newest timestamped one.
    const QByteArray aside = ".latest-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1() + ".png";
    int code = writeNew(folder, aside, png, 0600);
    if (code == 0 && ::renameat(folder, aside.constData(), folder, QFile::encodeName(latestName).constData()) != 0) {
        code = errno;
        ::unlinkat(folder, aside.constData(), 0);
    }
    if (code != 0) {
        ::unlinkat(folder, timestamped.constData(), 0);
        return done(std::expected<QString, Error>(std::unexpected(failure(code))));
    }
    return done(std::expected<QString, Error>(QDir(inboxPath).filePath(name)));
}

} // namespace zentrope::AgentInbox
