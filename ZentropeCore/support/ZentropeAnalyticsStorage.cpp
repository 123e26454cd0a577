/*
 * Deletes leftover "posthog." entries on disk, working from open directory descriptors instead of
 * building full paths. purge opens the folder once, and the helpers name what they inspect or
 * delete relative to a descriptor. purgeEntries picks the names by prefix and removeEntry deletes
 * each one, descending into directories. The first error ends the work and travels up as text;
 * what was deleted before it stays deleted.
 */
#include "ZentropeAnalyticsStorage.h"

#include <QFile>

#include <cerrno>
#include <string>
#include <vector>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zentrope::ZentropeAnalyticsStorage {

namespace {

using Result = std::expected<void, QString>;

// Joins the subject and the current errno text, as in "posthog.queue: Permission denied".
Result failure(const QString& what) {
    return std::unexpected(what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
}

// Removes an entry of the directory `parent` without following links: a directory with all
// that lies in it, anything else as itself.
Result removeEntry(int parent, const char* name) {
    struct stat status {};
    // Looks at the entry itself, so a link to a directory is no directory here: the link is
    // unlinked and its target stays.
    if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return failure(QString::fromLocal8Bit(name));
    if (!S_ISDIR(status.st_mode)) {
        if (unlinkat(parent, name, 0) != 0) return failure(QString::fromLocal8Bit(name));
        return {};
    }
    // O_NOFOLLOW repeats the link check at opening time. If the directory was swapped for a link
    // since fstatat, the open fails instead of leading elsewhere.
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return failure(QString::fromLocal8Bit(name));
    // From here on the stream owns fd, and closedir closes it; only when fdopendir fails must fd
    // be closed by hand.
    DIR* directory = fdopendir(fd);
    if (!directory) {
        close(fd);
        return failure(QString::fromLocal8Bit(name));
    }
    Result result;
    while (dirent* entry = readdir(directory)) {
        // Without this skip the recursion would go into the directory itself and its parent.
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        result = removeEntry(dirfd(directory), entry->d_name);
        if (!result) break;
    }
    closedir(directory);
    if (!result) return result;
    // AT_REMOVEDIR works on empty directories only, so the children go first: for
    // "posthog.cache/inner", inner is removed and then posthog.cache.
    if (unlinkat(parent, name, AT_REMOVEDIR) != 0) return failure(QString::fromLocal8Bit(name));
    return {};
}

// Step one of the purge inside an open directory: every "posthog." entry goes.
Result purgeEntries(int fd) {
    // closedir closes the descriptor it was given, so the listing uses a duplicate and fd stays
    // open for the removals below.
    const int listing = dup(fd);
    if (listing < 0) return failure(QStringLiteral("folder"));
    DIR* directory = fdopendir(listing);
    if (!directory) {
        close(listing);
        return failure(QStringLiteral("folder"));
    }
    // Names are gathered first, so that nothing is deleted while the directory is being read. The
    // prefix is 8 characters with its dot: "posthog.queue" matches, "posthog" does not.
    std::vector<std::string> names;
    while (dirent* entry = readdir(directory))
        if (std::strncmp(entry->d_name, "posthog.", 8) == 0) names.emplace_back(entry->d_name);
    closedir(directory);
    for (const std::string& name : names)
        if (Result removed = removeEntry(fd, name.c_str()); !removed) return removed;
    return {};
}

// Opens a directory without following a link; a missing one is none (it lists as empty).
std::expected<int, QString> openDirectory(int parent, const char* name) {
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return fd;
    // Missing is reported as -1, not as an error, so callers can treat it as nothing to do. A link
    // or a plain file under this name is an error.
    if (errno == ENOENT) return -1;
    return std::unexpected(QString::fromLocal8Bit(name) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
}

// Clears only the matching entries; the subfolder and its other contents remain.
Result purgeSubfolder(int parent, const char* name) {
    const auto fd = openDirectory(parent, name);
    if (!fd) return std::unexpected(fd.error());
    if (*fd < 0) return {};
    Result result = purgeEntries(*fd);
    close(*fd);
    return result;
}

// The token is used as one path component below the folder, so separators and dot names, which
// could lead out of it ("../x"), are refused.
bool isValidToken(const QString& token) {
    return !token.isEmpty() && token != u"." && token != u".." && !token.contains(u'/') && !token.contains(u'\\');
}

} // namespace

Result purge(const QString& folder, const std::optional<QString>& projectToken) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat status {};
    // Gives a linked folder its own message. If lstat fails, openDirectory decides, and a missing
    // folder then counts as success.
    if (lstat(path.constData(), &status) == 0 && S_ISLNK(status.st_mode))
        return std::unexpected(QStringLiteral("the analytics folder is a symbolic link"));
    const auto folderFd = openDirectory(AT_FDCWD, path.constData());
    if (!folderFd) return std::unexpected(folderFd.error());
    if (*folderFd < 0) return {}; // nothing was ever stored here
    const int fd = *folderFd;
    // Runs before the token is checked: with the token "a/b" the folder's own matching entries are
    // already gone when the error is returned.
    Result result = purgeEntries(fd);
    if (result && projectToken) {
        if (!isValidToken(*projectToken)) {
            result = std::unexpected(QStringLiteral("the project key is not a valid folder name"));
        } else {
            const QByteArray token = QFile::encodeName(*projectToken);
            struct stat tokenStatus {};
            // A link in place of the project folder is removed without touching its target. An
            // absent one falls to purgeSubfolder, which succeeds on it.
            if (fstatat(fd, token.constData(), &tokenStatus, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(tokenStatus.st_mode)) {
                if (unlinkat(fd, token.constData(), 0) != 0) result = failure(*projectToken);
            } else {
                result = purgeSubfolder(fd, token.constData());
            }
        }
    } else if (result) {
        std::vector<std::string> folders;
        const int listing = dup(fd);
        if (DIR* directory = listing >= 0 ? fdopendir(listing) : nullptr) {
            while (dirent* entry = readdir(directory)) {
                if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
                struct stat entryStatus {};
                if (fstatat(fd, entry->d_name, &entryStatus, AT_SYMLINK_NOFOLLOW) != 0) {
                    result = failure(QString::fromLocal8Bit(entry->d_name));
                    break;
                }
                if (S_ISDIR(entryStatus.st_mode)) folders.emplace_back(entry->d_name);
            }
            closedir(directory);
        } else {
            if (listing >= 0) close(listing);
            result = failure(QStringLiteral("folder"));
        }
        for (const std::string& name : folders) {
            if (!result) break;
            result = purgeSubfolder(fd, name.c_str());
        }
    }
    close(fd);
    return result;
}

} // namespace zentrope::ZentropeAnalyticsStorage
