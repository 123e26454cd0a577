/*
 * Answers questions about processes from the files and links under root_, one folder per pid, and
 * runs helper tools through QProcess. path names an entry, readFile or readLink fetches it, and
 * parse or the split functions turn the bytes into values; nothing is cached. A process can vanish
 * between two steps, so a failed read gives none, and list merely leaves that process out.
 */
#include "ProcfsProcesses.h"

#include <QProcess>

#include <algorithm>
#include <charconv>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zentrope::platform {

namespace {

// The whole of a small file in /proc, read without Qt's buffering; none when it cannot be read.
std::optional<QByteArray> readFile(const QByteArray& path, qsizetype limit = 1 << 22) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    QByteArray content;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A process can end in the middle of a read; what was read so far is dropped, so that a
        // part is not taken for the whole.
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        // The limit is tested before a chunk is added, so the content can pass it by up to 4095
        // bytes. A longer file comes back cut, not as none.
        if (n == 0 || content.size() >= limit) break;
        content.append(buffer, n);
    }
    ::close(fd);
    return content;
}

std::optional<QString> readLink(const QByteArray& path) {
    char buffer[4096];
    const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
    // readlink cuts a long target without saying so; a completely filled buffer may hold such a
    // part and is refused.
    if (n <= 0 || n >= ssize_t(sizeof buffer)) return std::nullopt;
    return QString::fromUtf8(buffer, n);
}

template <typename T>
std::optional<T> number(QByteArrayView text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12a", an empty text and a value too large for T all give
    // none.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::int32_t> pidOf(const char* name) {
    // Drops ".", ".." and names such as "self". The digit test also keeps out "-1", which
    // from_chars would accept for a signed type.
    if (!name[0] || name[0] < '0' || name[0] > '9') return std::nullopt;
    return number<std::int32_t>(QByteArrayView(name));
}

} // namespace

ProcfsProcesses::ProcfsProcesses(QString root) : root_(std::move(root)) {}

QString ProcfsProcesses::path(std::int32_t pid, const char* entry) const {
    return root_ + QLatin1Char('/') + QString::number(pid) + QLatin1Char('/') + QLatin1String(entry);
}

std::optional<ProcessEntry> ProcfsProcesses::parse(const QByteArray& stat, std::uint32_t owner) {
    // A command name may itself hold spaces and parentheses, so it runs from the first opening to
    // the last closing one: "12 (a) b) S 1 12 12 0" gives the name "a) b".
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 1 || close < open) return std::nullopt;
    ProcessEntry entry;
    const auto pid = number<std::int32_t>(QByteArrayView(stat).first(open).trimmed());
    if (!pid) return std::nullopt;
    entry.pid = *pid;
    entry.name = QString::fromUtf8(stat.mid(open + 1, close - open - 1));
    // After the name: state, ppid, pgrp, session, tty_nr.
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // simplified has removed the leading space, so index 0 is the state: " S 1 12 12 34816" gives
    // parent 1 and terminal 34816. A terminal number of 0 means there is none.
    if (fields.size() < 5) return std::nullopt;
    const auto parent = number<std::int32_t>(fields[1]);
    const auto tty = number<std::int64_t>(fields[4]);
    if (!parent || !tty) return std::nullopt;
    entry.parent = *parent;
    entry.hasTerminal = *tty != 0;
    entry.effectiveUserID = owner;
    return entry;
}

QStringList ProcfsProcesses::splitCommandLine(const QByteArray& cmdline) {
    QStringList strings;
    if (cmdline.isEmpty()) return strings;
    QByteArrayView rest(cmdline);
    // Only one closing zero byte is dropped, so an empty last argument survives: "ls" followed by
    // two zero bytes gives "ls" and "".
    if (rest.endsWith('\0')) rest.chop(1);
    qsizetype start = 0;
    // The loop runs one step past the last byte, so that the final string, which has no terminator
    // any more, is added too.
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || rest[i] == '\0') {
            strings.append(QString::fromUtf8(rest.sliced(start, i - start)));
            start = i + 1;
        }
    }
    return strings;
}

QHash<QString, QString> ProcfsProcesses::splitEnvironment(const QByteArray& environ) {
    QHash<QString, QString> variables;
    for (const QString& string : splitCommandLine(environ)) {
        const qsizetype equals = string.indexOf(QLatin1Char('='));
        // The first of two equal names wins, and strings without a name or without "=" are
        // skipped. Only the first "=" splits: "A=b=c" gives A the value "b=c".
        if (equals > 0 && !variables.contains(string.left(equals))) variables.insert(string.left(equals), string.mid(equals + 1));
    }
    return variables;
}

std::vector<ProcessEntry> ProcfsProcesses::list() {
    std::vector<ProcessEntry> entries;
    const QByteArray root = root_.toLocal8Bit();
    DIR* directory = ::opendir(root.constData());
    if (!directory) return entries;
    // The descriptor belongs to the directory stream and is closed with it.
    const int rootFd = ::dirfd(directory);
    while (const dirent* item = ::readdir(directory)) {
        const auto pid = pidOf(item->d_name);
        if (!pid) continue;
        struct stat info {};
        // The owner of the process's folder serves as its effective user. Failure here usually
        // means that the process has just ended.
        if (::fstatat(rootFd, item->d_name, &info, 0) != 0) continue;
        const auto stat = readFile(root + '/' + item->d_name + "/stat");
        if (!stat) continue;
        if (auto entry = parse(*stat, info.st_uid)) entries.push_back(std::move(*entry));
    }
    ::closedir(directory);
    return entries;
}

std::optional<QStringList> ProcfsProcesses::arguments(std::int32_t pid) {
    const auto cmdline = readFile(path(pid, "cmdline").toLocal8Bit());
    // Zombies and kernel threads have an empty file, which is reported as none and not as an empty
    // list.
    if (!cmdline || cmdline->isEmpty()) return std::nullopt;
    return splitCommandLine(*cmdline);
}

std::optional<QString> ProcfsProcesses::workingDirectory(std::int32_t pid) {
    auto folder = readLink(path(pid, "cwd").toLocal8Bit());
    // The kernel adds this suffix to the link when the folder has been removed.
    if (!folder || folder->endsWith(QLatin1String(" (deleted)"))) return std::nullopt;
    return folder;
}

std::optional<QString> ProcfsProcesses::executablePath(std::int32_t pid) {
    // The link is returned as the kernel writes it, including a " (deleted)" suffix when the
    // program's file was removed or replaced.
    return readLink(path(pid, "exe").toLocal8Bit());
}

std::vector<QString> ProcfsProcesses::openFilePaths(std::int32_t pid) {
    const QByteArray folder = path(pid, "fd").toLocal8Bit();
    std::vector<std::int32_t> descriptors;
    // A folder that cannot be opened leaves the list empty, and so the result.
    if (DIR* directory = ::opendir(folder.constData())) {
        while (const dirent* item = ::readdir(directory)) {
            if (const auto fd = pidOf(item->d_name)) descriptors.push_back(*fd);
        }
        ::closedir(directory);
    }
    // readdir promises no order. Sorting numbers and not names puts descriptor 2 before 10.
    std::sort(descriptors.begin(), descriptors.end());
    std::vector<QString> paths;
    for (const std::int32_t fd : descriptors) {
        // The descriptor may have been closed since it was listed; it is then left out.
        auto target = readLink(folder + '/' + QByteArray::number(fd));
        // Sockets, pipes and anonymous files read as "socket:[…]" and the like.
        if (target && target->startsWith(QLatin1Char('/'))) paths.push_back(std::move(*target));
    }
    return paths;
}

std::optional<QHash<QString, QString>> ProcfsProcesses::environment(std::int32_t pid) {
    // Readable only for the processes of this user (the kernel checks), like `cmdline`'s own.
    const auto environ = readFile(path(pid, "environ").toLocal8Bit(), 1 << 20);
    // An empty file is still an answer and gives an empty table; none is kept for a failed read.
    if (!environ) return std::nullopt;
    return splitEnvironment(*environ);
}

std::uint32_t ProcfsProcesses::realUserID() { return ::getuid(); }

std::optional<QByteArray> ProcfsProcesses::run(const QString& program, const QStringList& arguments,
                                               std::chrono::milliseconds limit) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // Its own process group, so that the tool's children go with it when it is killed.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    if (!process.waitForStarted(int(limit.count()))) return std::nullopt;
    // Taken while the process is known to have started, since QProcess reports 0 once it has
    // ended.
    const qint64 pid = process.processId();
    if (!process.waitForFinished(int(limit.count()))) {
        // A negative number addresses the process group, whose id is the child's pid because of
        // setpgid(0, 0). With a pid of 0 the signal would go to this program's own group, hence
        // the test.
        if (pid > 0) ::kill(-pid_t(pid), SIGKILL);
        // Gives the killed child a moment to be collected before the QProcess is destroyed.
        process.waitForFinished(1000);
        return std::nullopt;
    }
    // A crash or a non-zero status discards the output, even if some was written.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    return process.readAllStandardOutput();
}

} // namespace zentrope::platform
