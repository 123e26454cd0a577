#pragma once

#include "Processes.h"

namespace zentrope::platform {

// The process table of /proc. `root` is /proc unless a test points it at a copy.
class ProcfsProcesses final : public Processes {
public:
    explicit ProcfsProcesses(QString root = QStringLiteral("/proc"));

    std::vector<ProcessEntry> list() override;
    std::optional<QStringList> arguments(std::int32_t pid) override;
    std::optional<QString> workingDirectory(std::int32_t pid) override;
    std::optional<QString> executablePath(std::int32_t pid) override;
    std::vector<QString> openFilePaths(std::int32_t pid) override;
    std::optional<QHash<QString, QString>> environment(std::int32_t pid) override;
    std::uint32_t realUserID() override;
    std::optional<QByteArray> run(const QString& program, const QStringList& arguments,
                                  std::chrono::milliseconds limit) override;

    // One process's entry from the text of its `stat` file and the owner of its folder (the
    // effective user); none when `stat` is damaged. The name lies between the first "(" and the
    // last ")", since it may hold either.
    static std::optional<ProcessEntry> parse(const QByteArray& stat, std::uint32_t owner);
    // The strings of a `cmdline` file: split at NUL bytes, the terminating one dropped.
    static QStringList splitCommandLine(const QByteArray& cmdline);
    // The variables of an `environ` file; strings without "=" are left out.
    static QHash<QString, QString> splitEnvironment(const QByteArray& environ);

private:
    QString path(std::int32_t pid, const char* entry) const;
    QString root_;
};

} // namespace zentrope::platform
