#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zentrope::platform {

// One entry of the kernel's process table.
struct ProcessEntry {
    std::int32_t pid = 0;
    std::int32_t parent = 0;
    // The process has a controlling terminal.
    bool hasTerminal = false;
    // The kernel's short command name.
    QString name;
    std::uint32_t effectiveUserID = 0;
    friend bool operator==(const ProcessEntry&, const ProcessEntry&) = default;
};

// What the kernel tells about running processes, and running helper tools. Reads never fail
// loudly: a process that is gone, belongs to another user or cannot be read gives none or
// nothing. Any thread.
class Processes {
public:
    virtual ~Processes() = default;

    // Every process, in the kernel's order.
    virtual std::vector<ProcessEntry> list() = 0;
    // The argument strings as the process was started, the program first; none when they
    // cannot be read (another user's process, a zombie, a kernel thread).
    virtual std::optional<QStringList> arguments(std::int32_t pid) = 0;
    // The current folder; none for a folder that was deleted.
    virtual std::optional<QString> workingDirectory(std::int32_t pid) = 0;
    virtual std::optional<QString> executablePath(std::int32_t pid) = 0;
    // Absolute paths of the files the process has open, in descriptor order (sockets, pipes
    // and the like left out).
    virtual std::vector<QString> openFilePaths(std::int32_t pid) = 0;
    // The environment the process was started with (what it set later is not seen); none for
    // another user's process or one that is gone.
    virtual std::optional<QHash<QString, QString>> environment(std::int32_t pid) = 0;
    // The real user of this process.
    virtual std::uint32_t realUserID() = 0;

    // Runs a program with an argument vector (never through a shell), standard error to the
    // null device, and returns its standard output when it exits with status 0 within the time
    // limit. A program still running at the limit is killed with its whole process group.
    virtual std::optional<QByteArray> run(const QString& program, const QStringList& arguments,
                                          std::chrono::milliseconds limit) = 0;

    // The service the application uses: the kernel's unless another was set.
    static std::shared_ptr<Processes> shared();
    static void setShared(std::shared_ptr<Processes> processes);
};

} // namespace zentrope::platform
